#pragma once

#include <cstdint>
#include <string_view>

#include "commun/image.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

// The decoded pixel data of an annotated image, in its own format, may not
// exceed this.
inline constexpr uint64_t IMAGE_ANNOTEE_MAX_OCTETS = 512ull * 1024 * 1024;

// The annotated image a page sends: base64 (standard alphabet, canonical
// padding, white space only around it) of a PNG of exactly the expected size.
Resultat<ImageRgba> decoder_png_base64(std::string_view texte, uint32_t largeur, uint32_t hauteur);

}  // namespace pixomare
