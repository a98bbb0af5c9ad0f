#pragma once

#include <cstdint>

#include "commun/image.hpp"

namespace pixomare {

// Every way of scrolling is brought back to content moving up:
// 0 up (scrolling down), 1 down (scrolling up), 2 left (scrolling right),
// 3 right (scrolling left).
using SensDefilement = uint8_t;

// Row y becomes row h - 1 - y.
ImageRgba retourner_vertical(const ImageRgba& image);
void retourner_vertical_sur_place(ImageRgba& image);
// Width h, height w: pixel (x, y) is pixel (y, x) of the input.
ImageRgba transposer(const ImageRgba& image);

// As the stitching sees a view of that direction.
ImageRgba orienter_image(const ImageRgba& image, SensDefilement sens);
// Back to screen orientation.
ImageRgba desorienter_image(ImageRgba image, SensDefilement sens);

}  // namespace pixomare
