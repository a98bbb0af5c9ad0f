/*
 * Places the thumbnail stack beside the pill. `cartes_dans` counts how many cards fit in the space
 * below the pill and in the space above it. `disposer_vignettes` then chooses the side, the card
 * count, the window size and the position, saturating every value at its type's limits.
 */
#include "compagnons/disposition_vignettes.hpp"

#include <algorithm>
#include <cmath>

#include "commun/saturation.hpp"

namespace pixomare {
namespace {

// Cards that fit in a span of physical pixels. For example, 400 px at scale 1 gives floor((400 -
// 40) / 140) = 2. A negative span counts as 0, and so does a span smaller than the margin.
int64_t cartes_dans(int64_t espace, double echelle) {
    const double n =
        std::floor((static_cast<double>(std::max<int64_t>(espace, 0)) / echelle - MARGE_PILE) / HAUTEUR_CARTE);
    return std::max<int64_t>(sature_tronque<int64_t>(n), 0);
}

}  // namespace

Disposition disposer_vignettes(RectanglePhysique p, RectanglePhysique w, double s, std::size_t n) {
    const int64_t entrees = sature<int64_t>(n);
    const int64_t dessous = int64_t{w.y} + w.hauteur - (int64_t{p.y} + p.hauteur);
    const int64_t dessus_espace = int64_t{p.y} - w.y;
    const int64_t tient_dessous = cartes_dans(dessous, s);
    const int64_t tient_dessus = cartes_dans(dessus_espace, s);

    Disposition d;
    // The stack goes above only when below holds fewer cards than both the entries and the room
    // above, so a tie stays below.
    d.dessus = tient_dessous < std::min(entrees, tient_dessus);
    const int64_t nombre = std::min(d.dessus ? tient_dessus : tient_dessous, entrees);
    // Zero cards (no room on either side, or no entries) becomes one card, which lands below
    // because `dessus` is then false.
    d.nombre = nombre == 0 ? 1 : sature<uint32_t>(nombre);
    d.largeur = sature_arrondi<uint32_t>(LARGEUR_CARTE * s);
    d.hauteur = sature_arrondi<uint32_t>((d.nombre * HAUTEUR_CARTE + MARGE_PILE) * s);

    const int64_t droite = int64_t{w.x} + w.largeur - d.largeur;
    // The left edge is at the pill, pulled left so the window ends inside the work area, but never
    // left of the area's own edge.
    d.x = sature<int32_t>(std::max<int64_t>(std::min<int64_t>(p.x, droite), w.x));
    d.y = sature<int32_t>(d.dessus ? int64_t{p.y} - d.hauteur : int64_t{p.y} + p.hauteur);
    return d;
}

}  // namespace pixomare
