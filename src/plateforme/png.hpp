#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "commun/image.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

// The PNG codec. Errors carry the codec's own description (or
// "mémoire insuffisante"), for the caller to put in its sentence.

// A complete PNG file of the image: 8-bit RGBA, no interlacing, every row
// filtered adaptively among sub, up, average and Paeth, one zlib stream at
// the fastest level, and only the IHDR, IDAT and IEND chunks.
Resultat<std::vector<uint8_t>> encoder_png(const ImageRgba& image);

// True when the bytes begin with the PNG signature.
bool commence_comme_png(std::span<const uint8_t> octets);

// Any PNG (grey, palette, 16-bit, with or without alpha) as 8-bit RGBA.
// An image whose pixel data in its own format exceeds limite_octets is
// refused before any pixel is decoded.
Resultat<ImageRgba> decoder_png(std::span<const uint8_t> octets, uint64_t limite_octets);

}  // namespace pixomare
