#pragma once

#include "contexte/commandes/aiguilleur.hpp"

namespace pixomare {

// The capture library's page commands.
void enregistrer_commandes_bibliotheque(Aiguilleur& aiguilleur);

}  // namespace pixomare
