#pragma once

#include <cstdint>
#include <utility>

#include "commun/image.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

inline constexpr uint32_t VIGNETTE_COTE = 360;

// The thumbnail's size: the image's own up to 360 on its longer side,
// else that side becomes 360 and the other keeps the ratio (at least 1).
std::pair<uint32_t, uint32_t> taille_vignette(uint32_t largeur, uint32_t hauteur);

// Area averaging over whole source pixels, in one pass; colours are not
// premultiplied. Only for images larger than the thumbnail size.
Resultat<ImageRgba> reduire_vignette(const ImageRgba& image);

}  // namespace pixomare
