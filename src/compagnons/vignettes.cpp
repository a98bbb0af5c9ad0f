#include "compagnons/vignettes.hpp"

namespace pixomare {

// The stack's state and window arrive with the companion windows; until
// then a new or edited capture has no card to go to.
void pousser_vignette(Application&, Capture) {}

void rafraichir_vignette_modifiee(Application&, Capture) {}

void retirer_vignette_supprimee(Application&, int64_t) {}

JsonOrdonne ecrire_captures_json(const std::vector<Capture>& captures) {
    JsonOrdonne liste = JsonOrdonne::array();
    liste.get_ref<JsonOrdonne::array_t&>().reserve(captures.size());
    for (const auto& c : captures) liste.push_back(capture_json(c));
    return liste;
}

}  // namespace pixomare
