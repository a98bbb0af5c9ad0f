#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "captures/defilante/orientation_vue.hpp"
#include "captures/defilante/signatures.hpp"
#include "commun/image.hpp"

namespace pixomare {

// The stitching of one direction: whole rows of `largeur` pixels, oriented.
struct Raccord {
    std::vector<uint8_t> pixels;
    VueSignee derniere_vue;
    // For each of the right-most columns (entry 0 the right-most), how many
    // compared rows differed in it between two matched views.
    std::vector<uint64_t> colonnes;
    bool decalage_connu = false;
    uint32_t decalage = 0;
    uint64_t lignes_comparees = 0;
    uint32_t largeur = 0;
    SensDefilement sens = 0;

    // Stitched rows so far, in the stitching direction.
    uint64_t longueur() const { return largeur == 0 ? 0 : pixels.size() / (4ull * largeur); }
};

struct CandidatDefilement {
    SensDefilement sens = 0;
    Raccord raccord;
};

enum class ClasseVue { ajoutee, immobile, perdue };

// From the first view as copied from the screen. `lignes_prevues` reserves
// room for that many stitched rows at once (0: none), so that a long run
// never reallocates and copies the image.
Raccord creer_raccord(const ImageRgba& premiere, SensDefilement sens, uint64_t lignes_prevues = 0);

// Matches a view as copied from the screen against the last appended one.
// Only an appended view changes the stitching.
ClasseVue raccorder_vue(Raccord& raccord, const ImageRgba& vue);
// The same, the view given up: no copy of its pixels when it needs no turn.
ClasseVue raccorder_vue(Raccord& raccord, ImageRgba&& vue);
// The same for a view already oriented and signed (given up when appended).
ClasseVue raccorder_vue_signee(Raccord& raccord, VueSignee&& vue);

// The final image in screen orientation, the unstable edge columns cut.
ImageRgba assembler_image_defilante(Raccord&& raccord);

}  // namespace pixomare
