#pragma once

#include <cstdint>
#include <vector>

namespace pixomare {

// 8-bit RGBA, rows top to bottom, no padding: pixels.size() == 4 * w * h.
struct ImageRgba {
    uint32_t largeur = 0;
    uint32_t hauteur = 0;
    std::vector<uint8_t> pixels;

    uint64_t octets() const { return 4ull * largeur * hauteur; }
};

}  // namespace pixomare
