#pragma once

namespace pixomare {

class Aiguilleur;

// The shortcut slots' three commands and the mouse thread's probe.
void enregistrer_commandes_raccourcis(Aiguilleur& aiguilleur);

}  // namespace pixomare
