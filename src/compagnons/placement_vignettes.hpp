#pragma once

#include <optional>
#include <vector>

#include "captures/capture.hpp"
#include "commun/json_strict.hpp"
#include "commun/resultat.hpp"
#include "compagnons/disposition_vignettes.hpp"

namespace pixomare {

class Application;

// The cards to show, top to bottom, and where the window goes (none: hidden).
struct Pile {
    std::vector<Capture> cartes;
    bool dessus = false;
    std::optional<RectanglePhysique> cadre;
};

// The stack as it should stand now, from its entries, the pill and the
// pill's monitor. Off the main thread.
Resultat<Pile> calculer_pile(Application& app);

// {"cartes":[...],"dessus":b}, the stack page's one payload.
JsonOrdonne ecrire_pile_json(const Pile& pile);
// `vignettes://pile` to the stack window alone.
void emettre_pile(Application& app, const Pile& pile);

// Builds the stack window hidden and unplaced, once. Off the main thread.
Resultat<void> ouvrir_fenetre_vignettes(Application& app);

// Moves, sizes and shows the stack window, or hides it, and tells its page.
// Off the main thread.
Resultat<void> placer_vignettes(Application& app);
// placer_vignettes, its failure written as "vignettes : {e}".
void replacer_vignettes_bloquant(Application& app);
// Places the stack again on the blocking pool when its window exists.
void replacer_vignettes(Application& app);

}  // namespace pixomare
