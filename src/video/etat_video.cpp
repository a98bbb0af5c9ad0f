/*
 * Moves the single recording between its phases under the recording state's lock: none, prepared
 * (settings held) and launched (settings taken). Each function takes the lock once, checks the
 * phase and often the id, and then writes or swaps members before it releases the lock. A task
 * still holding an older id therefore finds nothing and gets false or an empty result. The id
 * counter is stepped outside that lock.
 */
#include "video/etat_video.hpp"

namespace pixomare {

PhaseVideo phase_video(const std::optional<EnregistrementVideo>& enregistrement) {
    if (!enregistrement) return PhaseVideo::aucun;
    return enregistrement->reglages ? PhaseVideo::prepare : PhaseVideo::lance;
}

Resultat<uint64_t> installer_preparation(EtatVideo& etat, EnregistrementVideo preparation) {
    // The counter is stepped before the check, so a refused attempt still uses up an id. Ids start
    // at 1 and so never equal the default 0.
    const uint64_t id = etat.compteur_preparations.fetch_add(1) + 1;
    auto g = etat.enregistrement.verrouiller_malgre_poison();
    if (*g) return Erreur("Un enregistrement vidéo est déjà en cours.");
    preparation.id = id;
    g->emplace(std::move(preparation));
    return id;
}

Resultat<PreparationPrise> prendre_pour_lancement(EtatVideo& etat) {
    auto g = etat.enregistrement.verrouiller_malgre_poison();
    if (phase_video(*g) != PhaseVideo::prepare) return Erreur("Rien à lancer.");
    // The phase check has already shown that the recording is present and still holds its
    // settings.
    auto& e = **g;
    PreparationPrise prise{e.id,
                           std::move(*e.reglages),
                           std::move(e.mesure_niveaux),
                           e.fichier,
                           e.origine_ecran,
                           e.zone,
                           e.position_barre,
                           e.fenetre_avant};
    // Moving out of an optional leaves it engaged, so both are reset explicitly. Emptying reglages
    // is what makes phase_video report the recording as launched.
    e.reglages.reset();
    e.mesure_niveaux.reset();
    return prise;
}

namespace {

// The launched recording `id`, when it is the current one.
EnregistrementVideo* lance_courant(std::optional<EnregistrementVideo>& e, uint64_t id) {
    // Both the phase and the id must match. A prepared recording, or a launched one with another
    // id, gives nullptr.
    return phase_video(e) == PhaseVideo::lance && e->id == id ? &*e : nullptr;
}

}  // namespace

bool ecrire_reste(EtatVideo& etat, uint64_t id, uint32_t reste) {
    auto g = etat.enregistrement.verrouiller_malgre_poison();
    auto* e = lance_courant(*g, id);
    if (!e) return false;
    e->reste = reste;
    return true;
}

bool publier_tournage(EtatVideo& etat, uint64_t id, Tournage tournage, EffetsPartages effets,
                      std::vector<std::string> notes_lancement) {
    auto g = etat.enregistrement.verrouiller_malgre_poison();
    auto* e = lance_courant(*g, id);
    if (!e) return false;
    // The handle, the effects and the launch notes are stored together under one lock, so no
    // reader sees a pipeline without its effects.
    e->tournage = std::move(tournage);
    e->effets = std::move(effets);
    e->notes_lancement = std::move(notes_lancement);
    return true;
}

std::optional<EnregistrementVideo> retirer_enregistrement(EtatVideo& etat) {
    auto g = etat.enregistrement.verrouiller_malgre_poison();
    // std::exchange returns the old value and leaves the slot empty in the same locked step.
    return std::exchange(*g, std::nullopt);
}

std::optional<EnregistrementVideo> retirer_preparation(EtatVideo& etat) {
    auto g = etat.enregistrement.verrouiller_malgre_poison();
    if (phase_video(*g) != PhaseVideo::prepare) return std::nullopt;
    return std::exchange(*g, std::nullopt);
}

std::optional<EnregistrementVideo> retirer_si_courant(EtatVideo& etat, uint64_t id) {
    auto g = etat.enregistrement.verrouiller_malgre_poison();
    // Any phase is taken, as long as the id matches.
    if (!*g || (*g)->id != id) return std::nullopt;
    return std::exchange(*g, std::nullopt);
}

}  // namespace pixomare
