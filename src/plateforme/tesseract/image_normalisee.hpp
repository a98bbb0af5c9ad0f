#pragma once

#include <cstdint>
#include <vector>

#include "commun/image.hpp"

namespace pixomare {

// 8-bit grey, rows top to bottom, no padding.
struct ImageGrise {
    uint32_t largeur = 0;
    uint32_t hauteur = 0;
    std::vector<uint8_t> pixels;
};

// The image as dark ink on white, whatever each area's colours: every
// neighbourhood is stretched between its own darkest and lightest pixels,
// and turned over where its background is the dark side (light text on a
// dark or coloured button). Areas without enough contrast to hold text
// become white. The engine's own thresholding is global: a coloured button
// falls on the ink side as a whole and its words are lost.
ImageGrise normaliser_pour_lecture(const ImageRgba& image);

}  // namespace pixomare
