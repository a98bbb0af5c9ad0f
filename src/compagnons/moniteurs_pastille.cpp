#include "application/application.hpp"
#include "compagnons/pastille.hpp"

namespace pixomare {

// The work area is taken as the whole monitor: docks reserve their strut on
// the desktop as a whole, which the monitor list does not carry.
std::vector<ZoneMoniteur> moniteurs_pastille(Application& app) {
    std::vector<ZoneMoniteur> zones;
    auto moniteurs = app.moniteurs().moniteurs();
    if (!moniteurs) return zones;
    for (const auto& m : *moniteurs)
        zones.push_back({m.x, m.y, m.largeur, m.hauteur, m.echelle, m.x, m.y, m.largeur, m.hauteur});
    return zones;
}

}  // namespace pixomare
