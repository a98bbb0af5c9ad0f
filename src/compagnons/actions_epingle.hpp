#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commun/resultat.hpp"
#include "plateforme/fenetres.hpp"
#include "plateforme/menus.hpp"

namespace pixomare {

class Application;
class Aiguilleur;

// The context menu of one pin; its ids carry the pin's label after "@".
std::vector<ElementMenu> menu_epingle_elements(std::string_view label);

// Closes one pin window without it taking the focus; failures are ignored.
// Main thread.
void fermer_fenetre_epingle(Fenetres& fenetres, std::string_view label);
// Closes every window labelled "epingle-…", and no other. Main thread.
void fermer_toutes_les_epingles(Fenetres& fenetres);

// The whole rendered image of the pin, at its own size, to the clipboard.
// From a task or the blocking pool.
Resultat<void> copier_epingle(Application& app, const std::string& label);

// A chosen pin menu item: the action and the label of the pin that opened
// the menu. Failures go to `captures://erreur`. Blocking pool.
// `ouvrir_section` opens the main window at a section.
void traiter_menu_epingle(Application& app, std::string_view action, std::string_view label,
                          const std::function<Resultat<void>(std::string_view)>& ouvrir_section);

void enregistrer_commandes_actions_epingle(Aiguilleur& aiguilleur);

}  // namespace pixomare
