#pragma once

#include <array>
#include <cstdint>

#include "commun/image.hpp"
#include "commun/point_bureau.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

class Application;

inline constexpr size_t TAILLE_LOUPE = 908;
using Loupe = std::array<uint8_t, TAILLE_LOUPE>;

// The magnifier's bytes: dx, dy (signed 32-bit little-endian), then the
// 15 x 15 RGBA pixels of the monitor's picture centred on (dx, dy); cells
// off the picture are zero. The caller has checked that (dx, dy) is on it.
Loupe composer_loupe(const ImageRgba& moniteur, int32_t dx, int32_t dy);

// Where a nudge of (dx, dy) from the cursor (cx, cy) lands: held on a
// pixel of the monitor (mx, my, mw, mh), in 64 bits.
PointBureau cible_curseur(int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t mx, int32_t my, uint32_t mw,
                          uint32_t mh);

// `captures_selection_loupe` and `captures_selection_curseur`. Blocking.
Resultat<Loupe> lire_loupe(Application& app);
Resultat<void> deplacer_curseur(Application& app, int32_t dx, int32_t dy);

}  // namespace pixomare
