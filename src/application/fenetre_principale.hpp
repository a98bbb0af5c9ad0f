#pragma once

#include <string_view>

#include "commun/resultat.hpp"

namespace pixomare {

class Application;
class Aiguilleur;

inline constexpr const char* LABEL_PRINCIPALE = "principale";

// Opens the main window at a section (galerie, reglages, capture-{id},
// modifier-{id}) or brings the open one forward there. Any thread.
Resultat<void> ouvrir_principale(Application& app, std::string_view section);

// Taskbar, pager and switcher exclusion of a freshly built companion window.
void sous_classer_fenetre_outil(Application& app, std::string_view label);
// The window no longer takes the focus, until it is destroyed.
void sous_classer_fenetre(Application& app, std::string_view label);

void enregistrer_commandes_principale(Aiguilleur& aiguilleur);

}  // namespace pixomare
