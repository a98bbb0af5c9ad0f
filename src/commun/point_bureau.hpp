#pragma once

#include <cstdint>

namespace pixomare {

// A point of the desktop, physical pixels.
struct PointBureau {
    int32_t x = 0, y = 0;
    bool operator==(const PointBureau&) const = default;
};

}  // namespace pixomare
