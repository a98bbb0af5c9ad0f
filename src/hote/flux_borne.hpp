#pragma once

#include <gio/gio.h>

#include <cstdint>

namespace pixomare {

// A stream that gives at most `longueur` bytes of `base` (whose reference it
// takes over), for answers with a byte range.
GInputStream* flux_borne_nouveau(GInputStream* base, uint64_t longueur);

}  // namespace pixomare
