#pragma once

#include "commun/resultat.hpp"

namespace pixomare {

class Application;
class Aiguilleur;

// Empties the stack and places it (hidden, and told so when its window exists).
Resultat<void> fermer_toutes_vignettes(Application& app);

// Writes the stack setting; switching off empties the stack. Tells every
// window the new value once it is in force.
Resultat<bool> activer_vignettes(Application& app, bool actif);
Resultat<bool> regler_vignettes_avec_pastille(Application& app, bool actif);

// The stack's own commands, dragging a card out among them.
void enregistrer_commandes_vignettes(Aiguilleur& aiguilleur);

}  // namespace pixomare
