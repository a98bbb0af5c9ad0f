#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "captures/capture.hpp"
#include "commun/image.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

// 0 to 7: bit 2 mirrors left to right first, the two low bits count
// quarter turns clockwise. Odd values swap the sides.
std::pair<uint32_t, uint32_t> taille_orientee(uint32_t largeur, uint32_t hauteur, uint8_t orientation);

// The image turned (the input is consumed: orientation 0 gives it back).
Resultat<ImageRgba> orienter_image(ImageRgba image, uint8_t orientation);

// The crop's rectangle clamped to the image, or the whole image.
Resultat<ImageRgba> appliquer_recadrage(ImageRgba image, const std::optional<Recadrage>& recadrage);

}  // namespace pixomare
