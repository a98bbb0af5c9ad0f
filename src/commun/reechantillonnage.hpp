#pragma once

#include <cstdint>

#include "commun/image.hpp"

namespace pixomare {

// The image resampled to exactly largeur x hauteur with the Catmull-Rom
// cubic (a = -0.5, support of 2 source pixels, widened when shrinking),
// separably, each channel on its own (straight alpha); taps that fall
// outside the image are dropped and the others renormalised.
// Both sides of the result are at least 1; an empty image stays empty.
ImageRgba redimensionner_catmull_rom(const ImageRgba& source, uint32_t largeur, uint32_t hauteur);

}  // namespace pixomare
