/*
 * Shows a capture's file selected in the desktop's file manager, and opens a capture's one-item
 * context menu. Both steps go through optional services of the Application, and a missing service
 * is reported as a failure. The menu item's id carries the capture id, so a later choice can be
 * tied back to its capture.
 */
#include "captures/montrer.hpp"

#include "contexte/application.hpp"
#include "captures/capture.hpp"
#include "captures/copies.hpp"
#include "captures/signaux.hpp"

namespace pixomare {

Resultat<void> montrer_dans_explorateur(Application& app, int64_t id) {
    // A failed lookup returns its error at once, before the file manager is even checked.
    const auto capture = PIX_ESSAYER(lire_capture(app, id));
    Explorateur* explorateur = app.explorateur();
    if (!explorateur) return Echec("Ouverture du gestionnaire de fichiers", "aucun gestionnaire de fichiers");
    if (auto r = explorateur->montrer_fichier(fichier_montre(capture)); !r)
        return Echec("Ouverture du gestionnaire de fichiers", r.error());
    return {};
}

void afficher_dans_explorateur(Application& app, int64_t id) {
    if (auto r = montrer_dans_explorateur(app, id); !r) signaler_erreur_capture(app, r.error());
}

// For capture 42 this gives "capture-menu-montrer@42".
std::string id_menu_montrer(int64_t id) { return "capture-menu-montrer@" + std::to_string(id); }

Resultat<void> ouvrir_menu_capture(Application& app, int64_t id) {
    std::vector<ElementMenu> menu{
        ElementMenu::action(id_menu_montrer(id), "Afficher dans le gestionnaire de fichiers")};
    // The menu is the main thread's; its choice reaches the menu handler.
    return app.runtime().sur_main([&app, menu = std::move(menu)]() mutable -> Resultat<void> {
        Menus* menus = app.menus();
        if (!menus) return Echec("Menu de la capture", "aucun menu natif");
        if (auto ouvert = menus->afficher_menu(std::move(menu)); !ouvert)
            return Erreur("Menu de la capture impossible à ouvrir : " + ouvert.error());
        return {};
    });
}

}  // namespace pixomare
