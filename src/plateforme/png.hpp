#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "commun/image.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

// The PNG codec. Errors carry the codec's own description (or
// "mémoire insuffisante"), for the caller to put in its sentence.

// A complete PNG file of the image: 8-bit RGBA, no interlacing, each row
// filtered by the cheapest of none, sub, up and Paeth, one zlib stream, and
// only the IHDR, IDAT and IEND chunks. Large images are compressed in bands
// on several threads.
Resultat<std::vector<uint8_t>> encoder_png(const ImageRgba& image);

// The same file compressed in the given number of bands (at most one per
// row), each on its own thread.
Resultat<std::vector<uint8_t>> encoder_png_en_bandes(const ImageRgba& image, uint32_t bandes);

// True when the bytes begin with the PNG signature.
bool commence_comme_png(std::span<const uint8_t> octets);

// Any PNG (grey, palette, 16-bit, with or without alpha) as 8-bit RGBA.
// An image whose pixel data in its own format exceeds limite_octets is
// refused before any pixel is decoded.
Resultat<ImageRgba> decoder_png(std::span<const uint8_t> octets, uint64_t limite_octets);

}  // namespace pixomare
