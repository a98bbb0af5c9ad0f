#include "video/abonnements_video.hpp"

#include "captures/avis_captures.hpp"
#include "contexte/application.hpp"
#include "video/arret_video.hpp"
#include "video/etat_video.hpp"

namespace pixomare {

void abonner_video(Application& app) {
    app.avis().repondre<VideoEnCours>([&app](const VideoEnCours&) {
        auto* video = app.etats().essayer<EtatVideo>();
        // A poisoned lock still tells the phase: a recording must be stopped
        // rather than hidden behind a new overlay.
        return video && phase_video(*video->enregistrement.verrouiller_malgre_poison()) != PhaseVideo::aucun;
    });
    app.avis().ecouter<ArreterVideo>([&app](const ArreterVideo&) { lancer_arret_video(app); });
}

}  // namespace pixomare
