#pragma once

namespace pixomare {

class Aiguilleur;

// demarrage_lire, demarrage_regler.
void enregistrer_commandes_lancement(Aiguilleur& aiguilleur);

}  // namespace pixomare
