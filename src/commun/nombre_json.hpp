#pragma once

#include "commun/json_strict.hpp"

namespace pixomare {

// A 32-bit float as a JSON number in the shortest decimal form that reads
// back as the same float; an integral value keeps ".0" (1.0), and a value
// that is not finite is null.
JsonOrdonne nombre_f32(float v);

// The same, but an integral value is written without a decimal part (0, 1).
JsonOrdonne nombre_f32_court(float v);

// A JSON number narrowed to 32 bits: values beyond the float range give the
// largest float of their sign rather than an infinity, which no writer could
// write back; NaN stays NaN.
float vers_f32(double v);

}  // namespace pixomare
