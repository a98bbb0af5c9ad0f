#pragma once

namespace pixomare {

class Aiguilleur;

// maj_etat, maj_rechercher, maj_installer.
void enregistrer_commandes_maj(Aiguilleur& aiguilleur);

}  // namespace pixomare
