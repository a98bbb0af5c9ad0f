#pragma once

#include <cstddef>
#include <cstdint>

namespace pixomare {

// Physical desktop pixels.
struct RectanglePhysique {
    int32_t x = 0, y = 0;
    uint32_t largeur = 0, hauteur = 0;
};

// Where the stack window stands and how many cards it shows.
struct Disposition {
    int32_t x = 0, y = 0;
    uint32_t largeur = 0, hauteur = 0;
    bool dessus = false;
    uint32_t nombre = 0;
};

// Logical pixels, times the monitor's scale.
inline constexpr double LARGEUR_CARTE = 216;
inline constexpr double HAUTEUR_CARTE = 140;
// The gap kept next to the pill and the "Tout fermer" strip at the far end.
inline constexpr double MARGE_PILE = 8 + 32;

// One card column beside the pill, on the side that shows more of the n
// cards (below when equal), touching the pill and pushed back into the
// work area sideways. With no room anywhere, one card below the pill.
Disposition disposer_vignettes(RectanglePhysique pastille, RectanglePhysique travail, double echelle, std::size_t n);

}  // namespace pixomare
