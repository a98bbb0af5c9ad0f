/*
 * Converts the application's monitor list into the pill's ZoneMoniteur records, using the whole
 * monitor as its work area whenever the reported work area has zero width or height.
 */
#include "contexte/application.hpp"
#include "compagnons/pastille.hpp"

namespace pixomare {

std::vector<ZoneMoniteur> moniteurs_pastille(Application& app) {
    std::vector<ZoneMoniteur> zones;
    auto moniteurs = app.moniteurs().moniteurs();
    // A failed monitor query gives an empty list, in which moniteur_contenant finds no monitor.
    if (!moniteurs) return zones;
    for (const auto& m : *moniteurs) {
        if (m.travail_largeur > 0 && m.travail_hauteur > 0)
            zones.push_back({m.x, m.y, m.largeur, m.hauteur, m.echelle, m.travail_x, m.travail_y, m.travail_largeur,
                             m.travail_hauteur});
        else
            zones.push_back({m.x, m.y, m.largeur, m.hauteur, m.echelle, m.x, m.y, m.largeur, m.hauteur});
    }
    return zones;
}

}  // namespace pixomare
