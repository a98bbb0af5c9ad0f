#pragma once

#include <cstddef>
#include <cstdint>

#include "commun/image.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

// The layout of a Z-format image as the X server sends it, without any X
// type, so the conversion is tested apart from a display.
struct ImageServeur {
    const uint8_t* donnees = nullptr;
    uint32_t largeur = 0, hauteur = 0;
    size_t octets_par_ligne = 0;
    int bits_par_pixel = 0;           // 8, 16, 24 or 32
    bool poids_fort_d_abord = false;  // MSBFirst byte order
    uint32_t masque_rouge = 0, masque_vert = 0, masque_bleu = 0;
};

// 8-bit RGBA with alpha 255; each channel scaled from its mask's width.
// Refuses layouts whose rows do not hold the width or whose masks are empty.
Resultat<ImageRgba> convertir_en_rgba(const ImageServeur& source);

}  // namespace pixomare
