#pragma once

namespace pixomare {

class Aiguilleur;

// Every module's command bodies, attached before the set-up runs.
void enregistrer_toutes_les_commandes(Aiguilleur& aiguilleur);

}  // namespace pixomare
