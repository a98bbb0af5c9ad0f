#pragma once

namespace pixomare {

class Aiguilleur;

// `captures_selection_defiler` {facon}: turns the zone kept on the overlay
// into a scrolling capture, then closes the overlay.
void enregistrer_commande_defilante(Aiguilleur& aiguilleur);

}  // namespace pixomare
