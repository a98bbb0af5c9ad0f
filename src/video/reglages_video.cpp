/*
 * Loads and stores the recording settings, kept as serialized JSON under one key of the settings
 * table. Each writer reads the stored value under the same lock hold it writes with. The field it
 * keeps, curseur or cameraPlace, therefore cannot change between the read and the write.
 */
#include "video/reglages_video.hpp"

#include "contexte/app_state.hpp"
#include "contexte/reglages.hpp"
#include "commun/json_enregistrement.hpp"

namespace pixomare {

Reglages analyser_reglages_video(Base& base) {
    const auto texte = lire_reglage(base, CLE_REGLAGES_VIDEO);
    if (!texte) return {};
    const auto json = lire_json_enregistrement(*texte);
    if (!json) return {};
    // value_or drops the error, so one faulty field resets every field, not only that one.
    return lire_reglages(*json).value_or(Reglages{});
}

Reglages lire_reglages_video(Verrou<Base>& base) {
    auto garde = base.verrouiller();
    if (!garde) return {};
    return analyser_reglages_video(**garde);
}

Resultat<Reglages> enregistrer_reglages_video(Verrou<Base>& base, const Mise& mise) {
    auto garde = base.verrouiller();
    if (!garde) return Erreur(BASE_INCOHERENTE);
    Reglages reglages;
    // Copies only the Mise part, leaving curseur at its default until the next line.
    static_cast<Mise&>(reglages) = mise;
    reglages.curseur = analyser_reglages_video(**garde).curseur;
    PIX_VERIFIER(ecrire_reglage(**garde, CLE_REGLAGES_VIDEO, serialiser_reglages(reglages)));
    return reglages;
}

Resultat<Reglages> enregistrer_reglages_video_bloquant(Verrou<Base>& base, Reglages reglages) {
    auto garde = base.verrouiller();
    if (!garde) return Erreur(BASE_INCOHERENTE);
    // Only cameraPlace is taken from storage; every other field, curseur included, comes from the
    // caller.
    reglages.cameraPlace = analyser_reglages_video(**garde).cameraPlace;
    PIX_VERIFIER(ecrire_reglage(**garde, CLE_REGLAGES_VIDEO, serialiser_reglages(reglages)));
    return reglages;
}

}  // namespace pixomare
