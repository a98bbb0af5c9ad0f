#pragma once

namespace pixomare {

class Aiguilleur;

// Deleting, copying and showing stored captures, and the text commands.
void enregistrer_commandes_fichiers(Aiguilleur& aiguilleur);

}  // namespace pixomare
