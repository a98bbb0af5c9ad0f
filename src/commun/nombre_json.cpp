#include "commun/nombre_json.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace pixomare {

JsonOrdonne nombre_f32(float v) {
    if (!std::isfinite(v)) return nullptr;
    // The float's shortest text, read as a double, is the double whose own
    // shortest text is that same text: the JSON writer then prints it.
    char tampon[64];
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, v);
    return std::strtod(std::string(tampon, r.ptr).c_str(), nullptr);
}

JsonOrdonne nombre_f32_court(float v) {
    if (std::isfinite(v) && std::trunc(v) == v && std::fabs(v) < 9007199254740992.0f) return static_cast<int64_t>(v);
    return nombre_f32(v);
}

float vers_f32(double v) {
    constexpr double MAX = std::numeric_limits<float>::max();
    if (v > MAX) return std::numeric_limits<float>::max();
    if (v < -MAX) return -std::numeric_limits<float>::max();
    return static_cast<float>(v);
}

}  // namespace pixomare
