#pragma once

#include <cstdint>
#include <string>

#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// The capture's file (a video's file, else its rendered image) shown
// selected in the desktop's file manager. Blocking.
Resultat<void> montrer_dans_explorateur(Application& app, int64_t id);

// The same for a menu choice: a failure goes to `captures://erreur`.
void afficher_dans_explorateur(Application& app, int64_t id);

// The one item of a capture's context menu, which the menu handler routes.
std::string id_menu_montrer(int64_t id);

// Pops the capture's context menu at the pointer; does not wait for a choice.
Resultat<void> ouvrir_menu_capture(Application& app, int64_t id);

}  // namespace pixomare
