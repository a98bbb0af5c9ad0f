/*
 * Finds the videos folder: `videos` under the data folder in dev mode, otherwise `Pixomare` under
 * the system Videos folder. It creates the folder and grants the asset layer access to it, then
 * remembers the granted path so later calls for the same folder return at once.
 */
#include "video/dossier_videos.hpp"

#include <system_error>

#include "application/app_state.hpp"
#include "application/application.hpp"
#include "captures/capture.hpp"
#include "captures/etat_captures.hpp"

namespace pixomare {

Resultat<std::filesystem::path> dossier_videos(Application& app) {
    const auto& etat_app = app.etat<AppState>();
    std::filesystem::path dossier;
    if (etat_app.dev) {
        dossier = etat_app.dossier_donnees / "videos";
    } else {
        const auto videos = app.dossiers().videos();
        if (!videos) return Erreur("Dossier Vidéos de Windows introuvable : dossier des vidéos inconnu");
        dossier = *videos / "Pixomare";
    }
    // Held through the creation and the grant, as for the captures folder.
    auto autorise = app.etat<EtatCaptures>().videos_autorise.verrouiller();
    if (!autorise) return Erreur(ETAT_CAPTURES_INCOHERENT);
    // The same path was already granted, so there is no need to create or grant it again.
    if (**autorise == dossier) return dossier;
    std::error_code e;
    std::filesystem::create_directories(dossier, e);
    if (e) return Erreur("Création de " + texte_chemin(dossier) + " impossible : " + e.message());
    app.asset().autoriser_dossier(dossier);
    **autorise = dossier;
    return dossier;
}

}  // namespace pixomare
