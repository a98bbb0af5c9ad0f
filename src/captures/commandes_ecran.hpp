#pragma once

namespace pixomare {

class Aiguilleur;

// The whole-screen capture and the delayed capture.
void enregistrer_commandes_ecran(Aiguilleur& aiguilleur);

}  // namespace pixomare
