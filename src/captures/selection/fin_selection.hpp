#pragma once

#include <optional>
#include <string>

#include "commun/json_strict.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// Gives the foreground back to the window that had it at the opening and
// closes the overlay (its end forgets the selection; without a window it is
// forgotten at once). Any thread; never fails.
void quitter_selection(Application& app);
// The same, then the kept capture goes onto the thumbnail stack.
Resultat<void> terminer_selection(Application& app);

// The overlay's final actions; each waits for the blocking pool.
// `captures_selection_enregistrer` {formes, rendu, epingler}.
Resultat<JsonOrdonne> enregistrer_selection(Application& app, Json formes, std::optional<std::string> rendu,
                                            bool epingler);
// `captures_selection_jeter`: the kept capture is deleted.
Resultat<void> jeter_selection(Application& app);
// `captures_selection_ecran_entier`: the overlay's monitor as a capture.
Resultat<JsonOrdonne> ecran_entier_selection(Application& app);

}  // namespace pixomare
