#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "commun/image.hpp"

namespace pixomare {

// One view with a 64-bit signature of each whole row's centre.
struct VueSignee {
    std::vector<uint8_t> pixels;
    std::vector<uint64_t> signatures;
    uint32_t octets_par_ligne = 0;  // 4 w
    uint32_t marge = 0;             // bytes left out at each end of a row
    uint32_t lignes() const { return static_cast<uint32_t>(signatures.size()); }
};

// A channel that moves by more than this makes a pixel differ.
inline constexpr int ECART_CANAL = 40;

// Pixels left out at each end of a row w pixels wide: the edges carry
// scroll bars and shadows that do not move with the content.
uint32_t marge_colonnes(uint32_t largeur);

// FNV-1a 64 over the bytes of a row's centre; an empty centre gives the
// offset basis.
uint64_t signature_ligne(const uint8_t* ligne, uint32_t octets_par_ligne, uint32_t marge);

VueSignee signatures_lignes(const ImageRgba& image);
VueSignee signatures_lignes(ImageRgba&& image);

// Whether at most `limite` of the n pixels (RGBA, 4 bytes each) differ in R,
// G or B by more than ECART_CANAL. Stops reading once the count passes it.
bool pixels_proches(const uint8_t* a, const uint8_t* b, size_t n, uint64_t limite);

// Row i of a and row j of b: equal signatures, or centres that differ in no
// more than one pixel in twenty of a's centre.
bool lignes_egales(const VueSignee& a, uint32_t i, const VueSignee& b, uint32_t j);

}  // namespace pixomare
