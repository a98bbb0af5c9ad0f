#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "commun/image.hpp"

namespace pixomare::test {

// A deterministic picture where every pixel differs from its neighbours.
ImageRgba image_motif(uint32_t largeur, uint32_t hauteur, uint32_t graine = 1);
ImageRgba image_unie(uint32_t largeur, uint32_t hauteur, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

std::string base64(std::string_view octets);
std::string base64(const std::vector<uint8_t>& octets);

// A PNG file built by hand (zlib + CRC, filter none) of any colour type and
// bit depth, independent of the codec under test.
std::vector<uint8_t> png_a_la_main(uint32_t largeur, uint32_t hauteur, int profondeur, int type_couleur,
                                   const std::vector<uint8_t>& lignes_brutes, const std::vector<uint8_t>& palette = {},
                                   const std::vector<uint8_t>& trns = {});

// The chunk types of a PNG file, in order.
std::vector<std::string> morceaux_png(const std::vector<uint8_t>& octets);

std::vector<uint8_t> lire_octets(const std::filesystem::path& chemin);

}  // namespace pixomare::test
