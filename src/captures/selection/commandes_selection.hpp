#pragma once

namespace pixomare {

class Aiguilleur;

// The selection overlay's commands, and the three that open it.
void enregistrer_commandes_selection(Aiguilleur& aiguilleur);

}  // namespace pixomare
