#pragma once

#include <cstdint>
#include <string_view>

#include "commun/image.hpp"

namespace pixomare::test {

// Dark text (lines separated by "\n") on a white opaque background, drawn
// with DejaVu Sans at `taille_px` pixels; the image is the text's extent
// plus `marge` pixels on each side.
ImageRgba image_de_texte(std::string_view texte, double taille_px, uint32_t marge);

// The same text placed at (x, y) on a white image of a given size.
ImageRgba ecran_de_texte(std::string_view texte, double taille_px, uint32_t largeur, uint32_t hauteur,
                         uint32_t x = 0, uint32_t y = 0);

}  // namespace pixomare::test
