/*
 * Maps menu choices to the capture, update, pin and window services. The quick ones call straight
 * through. Cancelling a delay and installing an update are started with runtime().lancer, and pin
 * actions and showing a capture are handed to deposer_bloquant, so none of these runs in place
 * inside the menu handler.
 */
#include "application/menu/services_menu.hpp"

#include "contexte/app_state.hpp"
#include "contexte/application.hpp"
#include "application/maj/maj.hpp"
#include "contexte/reglages.hpp"
#include "captures/derniere_zone.hpp"
#include "captures/differe.hpp"
#include "captures/ecran_entier.hpp"
#include "captures/montrer.hpp"
#include "captures/selection/ouverture_selection.hpp"
#include "captures/signaux.hpp"
#include "application/fenetre_principale.hpp"
#include "compagnons/actions_epingle.hpp"
#include "compagnons/pastille.hpp"

namespace pixomare {
namespace {
void indisponible(Application& app, const char* quoi) {
    signaler_erreur_capture(app, std::string(quoi) + " : pas encore disponible dans cette version.");
}
}  // namespace

bool derniere_zone_presente(Application& app) { return lire_derniere_zone(app).has_value(); }

void menu_lancer_capture(Application& app, int mode, uint64_t fenetre) {
    // Mode 1 is text, 2 is video and any other value an image; a window id of 0 means no target
    // window.
    const ModeSelection m = mode == 1 ? ModeSelection::texte : mode == 2 ? ModeSelection::video : ModeSelection::image;
    lancer_capture(app, m, fenetre ? std::optional<uint64_t>(fenetre) : std::nullopt);
}
void menu_ecran_entier(Application& app) { declencher_ecran_entier(app); }
void menu_derniere_zone(Application& app) { declencher_derniere_zone(app); }
void menu_differer(Application& app, uint32_t secondes) { differer_depuis_menu(app, secondes); }
void menu_annuler_differe(Application& app) {
    app.runtime().lancer([&app] { annuler_capture_differee(app); });
}
void menu_installer_maj(Application& app) {
    // On success the installation ends the process; on failure it reports the failure itself, so
    // nothing comes back here.
    app.runtime().lancer([&app] { installer_maj_depuis_menu(app); });
}
void menu_filmer_scene(Application& app, int64_t, uint64_t) { indisponible(app, "Enregistrement d'une scène"); }
void menu_epingle(Application& app, const std::string& action, const std::string& label) {
    app.runtime().deposer_bloquant([&app, action, label] {
        traiter_menu_epingle(app, action, label,
                             [&app](std::string_view section) { return ouvrir_principale(app, section); });
    });
}
void menu_montrer_capture(Application& app, int64_t id) {
    app.runtime().deposer_bloquant([&app, id] { afficher_dans_explorateur(app, id); });
}
uint64_t fenetre_cible_menu(Application& app) {
    auto actuel = [&app] { return app.ecran().fenetre_premier_plan(); };
    auto* pastille = app.etats().essayer<EtatPastille>();
    if (!pastille) return actuel();
    // Without the pill's state there is no note to take, so the window in front now is used.
    return prendre_premier_plan(pastille->premier_plan, std::chrono::steady_clock::now(), actuel);
}

}  // namespace pixomare
