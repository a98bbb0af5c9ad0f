/*
 * Decides, for manual scrolling, whether a copied view is at rest and which candidate direction's
 * stitching it extends. The candidates narrow to the first direction that appends the view.
 */
#include "captures/defilante/stabilite.hpp"

#include <utility>

namespace pixomare {

bool vue_en_mouvement(const VueSignee& precedente, const VueSignee& vue) {
    // A change of row count counts as motion before any row is compared.
    if (vue.lignes() != precedente.lignes()) return true;
    const uint32_t limite = vue.lignes() / 10;
    uint32_t changees = 0;
    for (uint32_t i = 0; i < vue.lignes(); ++i)
        if (vue.signatures[i] != precedente.signatures[i] && !lignes_egales(vue, i, precedente, i) &&
            ++changees > limite)
            return true;
    return false;
}

ClasseVue classer_vue_manuelle(std::vector<CandidatDefilement>& candidats, VueSignee& precedente,
                               const ImageRgba& vue) {
    VueSignee signee = signatures_lignes(vue);
    const bool bouge = vue_en_mouvement(precedente, signee);
    precedente = std::move(signee);
    // A moving view is reported as immobile and stitched nowhere.
    if (bouge) return ClasseVue::immobile;
    // A single remaining candidate keeps whatever its stitching answers.
    if (candidats.size() == 1) return raccorder_vue(candidats.front().raccord, vue);
    bool perdue = false;
    for (size_t i = 0; i < candidats.size(); ++i) {
        const ClasseVue c = raccorder_vue(candidats[i].raccord, vue);
        if (c == ClasseVue::ajoutee) {
            CandidatDefilement gagnant = std::move(candidats[i]);
            candidats.clear();
            candidats.push_back(std::move(gagnant));
            return c;
        }
        perdue = perdue || c == ClasseVue::perdue;
    }
    // Lost when some candidate lost the view and none appended it; with no candidates at all,
    // immobile.
    return perdue ? ClasseVue::perdue : ClasseVue::immobile;
}

}  // namespace pixomare
