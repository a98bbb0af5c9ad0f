#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "commun/resultat.hpp"
#include "plateforme/menus.hpp"

namespace pixomare {

class Application;

inline constexpr size_t POSITION_MAJ = 10;

// The whole notification-area menu, top to bottom.
std::vector<ElementMenu> construire_menu_notification(bool derniere_zone, const std::vector<ElementMenu>& filmer);
ElementMenu element_maj();

// Builds the menu and the icon, registers EtatMenu. Main thread, set-up.
Resultat<void> construire_zone_notification(Application& app);

// Run-time changes of the menu; safe from any thread, silent when the menu
// does not exist.
void activer_menu_derniere(Application& app);
void activer_menu_differe_annuler(Application& app, bool actif);
// The icon's tooltip; infobulle_icone gives the one it has at rest.
void changer_infobulle_icone(Application& app, std::string texte);
std::string infobulle_icone(const Application& app);
// Shows or hides the update item ("Installer la mise à jour {version}").
void montrer_menu_maj(Application& app, const std::string& version);
void cacher_menu_maj(Application& app);

// Follows the delayed capture and the last zone. Set-up, once.
void abonner_menu_notification(Application& app);

}  // namespace pixomare
