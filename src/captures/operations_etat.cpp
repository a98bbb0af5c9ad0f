#include "captures/operations_etat.hpp"

#include "contexte/application.hpp"

namespace pixomare {

const char* nom_mode(ModeSelection mode) {
    switch (mode) {
        case ModeSelection::texte:
            return "texte";
        case ModeSelection::video:
            return "video";
        case ModeSelection::image:
            break;
    }
    return "image";
}

void arreter_defilement(Application& app) {
    auto g = app.etat<EtatCaptures>().defilement.verrouiller();
    if (g && **g) (**g)->store(true);
}

void oublier_selection(Application& app) {
    auto& etat = app.etat<EtatCaptures>();
    std::optional<SelectionEnCours> partie;
    if (auto g = etat.selection.verrouiller()) partie = std::exchange(**g, std::nullopt);
    // The selection's image is released here, outside the lock.
    partie.reset();
    if (auto g = etat.derniere_ouverture.verrouiller()) **g = std::nullopt;
}

Resultat<std::optional<int64_t>> verrouiller_etat_captures(Application& app) {
    auto g = app.etat<EtatCaptures>().selection.verrouiller();
    if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
    if (!**g) return std::optional<int64_t>{};
    return (**g)->garde;
}

void emettre_mode(Application& app, ModeSelection mode) {
    auto& etat = app.etat<EtatCaptures>();
    {
        auto g = etat.selection.verrouiller();
        if (!g) return;
        auto& selection = **g;
        if (!selection || selection->image || selection->mode == mode) return;
        selection->mode = mode;
    }
    // The event leaves after the lock is released, so another switch may
    // overtake ours: send again whatever mode is current until what was
    // sent last is still the current one.
    ModeSelection envoye = mode;
    for (;;) {
        app.evenements().emettre_vers("capture-selection", "captures://mode", JsonOrdonne(nom_mode(envoye)));
        auto g = etat.selection.verrouiller();
        if (!g || !**g || (**g)->mode == envoye) return;
        envoye = (**g)->mode;
    }
}

}  // namespace pixomare
