#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "plateforme/moniteurs.hpp"

namespace pixomare {

// Whether the monitor's rectangle holds the point (right and bottom edges
// excluded); computed in 64 bits, so no position or size overflows.
bool moniteur_contient(const Moniteur& m, int64_t x, int64_t y);

// The monitor to use when no monitor holds a point: the one marked primary,
// else the one at the desktop origin (where the primary monitor sits), else
// the first listed. None only for an empty list.
std::optional<size_t> moniteur_principal(std::span<const Moniteur> moniteurs);

// The monitor under a point, or the primary one when the point falls in a
// gap or outside every monitor.
std::optional<size_t> moniteur_sous_point(std::span<const Moniteur> moniteurs, int32_t x, int32_t y);

// The monitor whose top-left corner is (x, y), found from the pixel just
// inside that corner; none when no monitor holds it.
std::optional<size_t> moniteur_au_coin(std::span<const Moniteur> moniteurs, int32_t x, int32_t y);

}  // namespace pixomare
