#include "captures/derniere_zone.hpp"

#include <cstdio>

#include "application/app_state.hpp"
#include "application/application.hpp"
#include "application/menu/menu_notification.hpp"
#include "application/reglages.hpp"

namespace pixomare {

Json derniere_zone_json(const DerniereZone& z) {
    return Json{{"x", z.x},           {"y", z.y},         {"largeur", z.largeur}, {"hauteur", z.hauteur},
                {"position", z.position}, {"taille", z.taille}, {"ecran", z.ecran},     {"echelle", z.echelle}};
}

void ecrire_derniere_zone(Application& app, const DerniereZone& zone) {
    auto ecrire = [&]() -> Resultat<void> {
        auto base = app.etat<AppState>().base.verrouiller();
        if (!base) return Erreur(BASE_INCOHERENTE);
        return ecrire_reglage(**base, "captures_derniere_zone", ecrire_json_canonique(derniere_zone_json(zone)));
    };
    if (auto r = ecrire(); !r) {
        std::fprintf(stderr, "dernière zone non gardée : %s\n", r.error().c_str());
        return;
    }
    activer_menu_derniere(app);
}

}  // namespace pixomare
