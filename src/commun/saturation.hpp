#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <utility>
#include <limits>

namespace pixomare {

// Double to integer as the program means it everywhere: NaN gives 0,
// infinities and out-of-range values saturate, halves round away from zero.
template <std::integral I>
constexpr I sature_arrondi(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::round(v);
    if (r <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    // max() of 64-bit types is not representable; compare against 2^bits.
    if (r >= std::ldexp(1.0, std::numeric_limits<I>::digits)) return std::numeric_limits<I>::max();
    return static_cast<I>(r);
}

// Same, truncating toward zero.
template <std::integral I>
constexpr I sature_tronque(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::trunc(v);
    if (r <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    if (r >= std::ldexp(1.0, std::numeric_limits<I>::digits)) return std::numeric_limits<I>::max();
    return static_cast<I>(r);
}

// Integer to a narrower integer, saturated.
template <std::integral To, std::integral From>
constexpr To sature(From v) {
    if (std::cmp_less(v, std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
    if (std::cmp_greater(v, std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
    return static_cast<To>(v);
}

// Clamp that never has lo > hi: the upper bound wins when they cross.
template <class T>
constexpr T borne(T v, T lo, T hi) {
    if (hi < lo) lo = hi;
    return v < lo ? lo : (hi < v ? hi : v);
}

constexpr int64_t ajoute_sature(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

}  // namespace pixomare
