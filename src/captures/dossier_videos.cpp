/*
 * Picks the videos folder by instance kind and passes it to creer_et_autoriser with
 * videos_autorise, a remembered grant kept apart from the captures folder's, so granting one never
 * skips the other.
 */
#include "captures/dossier_videos.hpp"

#include <system_error>

#include "contexte/app_state.hpp"
#include "contexte/application.hpp"
#include "captures/capture.hpp"
#include "captures/dossier_captures.hpp"
#include "captures/etat_captures.hpp"

namespace pixomare {

Resultat<std::filesystem::path> dossier_videos(Application& app) {
    const auto& etat_app = app.etat<AppState>();
    std::filesystem::path dossier;
    if (etat_app.dev) {
        dossier = etat_app.dossier_donnees / "videos";
    } else {
        const auto videos = app.dossiers().videos();
        // When the session has no Videos folder, nothing is created.
        if (!videos) return Erreur("Dossier Vidéos de la session introuvable : dossier des vidéos inconnu");
        dossier = *videos / "Pixomare";
    }
    return creer_et_autoriser(app, app.etat<EtatCaptures>().videos_autorise, dossier);
}

}  // namespace pixomare
