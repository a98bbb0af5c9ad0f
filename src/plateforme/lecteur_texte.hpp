#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commun/image.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

class Environnement;

// A text recogniser with its language model loaded. Loading is the costly
// part, so a caller keeps one for as long as it has images to read. Several
// threads may read at once: each reading takes engines of its own.
class LecteurTexte {
public:
    virtual ~LecteurTexte() = default;
    // The largest width or height accepted, in pixels.
    virtual uint32_t dimension_max() const = 0;
    // The text lines found, in reading order, each without its line end,
    // as the recogniser gives them (UTF-8). No text gives no line. The error
    // is the recogniser's cause.
    virtual Resultat<std::vector<std::string>> lire_lignes(const ImageRgba& image) = 0;
    // The same, on up to `moteurs` engines at once: the layout of a large
    // image is analysed once and its lines shared out, their text joined in
    // reading order.
    virtual Resultat<std::vector<std::string>> lire_lignes_en_parallele(const ImageRgba& image, uint32_t moteurs) {
        (void)moteurs;
        return lire_lignes(image);
    }
};

// A recogniser for the languages of the user's locale that are installed,
// else English. The error is the cause (no language model found).
Resultat<std::unique_ptr<LecteurTexte>> creer_lecteur_texte(const Environnement& env);

}  // namespace pixomare
