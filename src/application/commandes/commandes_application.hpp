#pragma once

namespace pixomare {

class Aiguilleur;

// pixomare_instance and pixomare_quitter.
void enregistrer_commandes_application(Aiguilleur& aiguilleur);

}  // namespace pixomare
