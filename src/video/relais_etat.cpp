/*
 * Sends the video state on a fixed period while one prepared recording stays current. Each turn
 * rechecks the phase and the id under the recording lock, then emits with the clock's time and
 * sleeps.
 */
#include "video/relais_etat.hpp"

#include "contexte/application.hpp"
#include "video/vue_etat_video.hpp"

namespace pixomare {
namespace {

bool toujours_prepare(EtatVideo& etat, uint64_t id) {
    auto g = etat.enregistrement.verrouiller_malgre_poison();
    // The id check ends the loop when another recording has been prepared in its place.
    return phase_video(*g) == PhaseVideo::prepare && (*g)->id == id;
}

}  // namespace

void boucle_relais_etat(EtatVideo& etat, Evenements& evenements, const HorlogeVideo& horloge, uint64_t id) {
    while (toujours_prepare(etat, id)) {
        emettre_etat_video(etat, evenements, horloge.maintenant());
        horloge.attendre(PERIODE_RELAIS);
    }
}

void relayer_etat_video(Application& app, uint64_t id) {
    boucle_relais_etat(app.etat<EtatVideo>(), app.evenements(), horloge_video(app), id);
}

}  // namespace pixomare
