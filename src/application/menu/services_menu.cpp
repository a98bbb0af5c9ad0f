#include "application/menu/services_menu.hpp"

#include "application/app_state.hpp"
#include "application/application.hpp"
#include "application/maj/maj.hpp"
#include "application/reglages.hpp"
#include "captures/derniere_zone.hpp"
#include "captures/differe.hpp"
#include "captures/ecran_entier.hpp"
#include "captures/montrer.hpp"
#include "captures/signaux.hpp"

namespace pixomare {
namespace {
void indisponible(Application& app, const char* quoi) {
    signaler_erreur_capture(app, std::string(quoi) + " : pas encore disponible dans cette version.");
}
}  // namespace

bool derniere_zone_presente(Application& app) { return lire_derniere_zone(app).has_value(); }

void menu_lancer_capture(Application& app, int, uint64_t) { indisponible(app, "Sélection d'une zone"); }
void menu_ecran_entier(Application& app) { declencher_ecran_entier(app); }
void menu_derniere_zone(Application& app) { declencher_derniere_zone(app); }
void menu_differer(Application& app, uint32_t secondes) { differer_depuis_menu(app, secondes); }
void menu_annuler_differe(Application& app) {
    app.runtime().lancer([&app] { annuler_capture_differee(app); });
}
void menu_installer_maj(Application& app) {
    app.runtime().lancer([&app] { installer_maj_depuis_menu(app); });
}
void menu_filmer_scene(Application& app, int64_t, uint64_t) { indisponible(app, "Enregistrement d'une scène"); }
void menu_epingle(Application&, const std::string&, const std::string&) {}
void menu_montrer_capture(Application& app, int64_t id) {
    app.runtime().deposer_bloquant([&app, id] { afficher_dans_explorateur(app, id); });
}
uint64_t fenetre_cible_menu(Application&) { return 0; }

}  // namespace pixomare
