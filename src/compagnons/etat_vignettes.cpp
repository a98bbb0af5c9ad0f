/*
 * Reads the stack's two settings and edits its capture list. The list edits keep it newest first,
 * unique by id and at most `MAX_VIGNETTES` long.
 */
#include "compagnons/etat_vignettes.hpp"

#include <algorithm>

#include "contexte/application.hpp"
#include "contexte/reglages.hpp"

namespace pixomare {

bool lire_vignettes_actives(Application& app) {
    const auto v = lire_reglage(app, "vignettes");
    return !v || *v != "0";
}

bool lire_vignettes_avec_pastille(Application& app) {
    const auto v = lire_reglage(app, "vignettes_avec_pastille");
    return v && *v == "1";
}

void empiler_entree(std::vector<Capture>& entrees, Capture capture) {
    // Removing the id first means a capture pushed again moves to the front instead of appearing
    // twice.
    retirer_entrees(entrees, capture.id);
    entrees.insert(entrees.begin(), std::move(capture));
    // Once the limit is passed, the oldest entries at the back are dropped.
    if (entrees.size() > MAX_VIGNETTES) entrees.resize(MAX_VIGNETTES);
}

std::size_t retirer_entrees(std::vector<Capture>& entrees, int64_t id) {
    return std::erase_if(entrees, [id](const Capture& c) { return c.id == id; });
}

bool remplacer_entree(std::vector<Capture>& entrees, Capture capture) {
    // Only the first match is replaced; the no-duplicate rule makes it the only one.
    auto it = std::ranges::find(entrees, capture.id, &Capture::id);
    if (it == entrees.end()) return false;
    *it = std::move(capture);
    return true;
}

}  // namespace pixomare
