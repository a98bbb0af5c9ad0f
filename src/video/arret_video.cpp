#include "video/arret_video.hpp"

#include "contexte/application.hpp"
#include "video/fermeture_fenetres.hpp"
#include "captures/signaux.hpp"
#include "video/etat_video.hpp"
#include "video/fin_tournage.hpp"

namespace pixomare {
namespace {

Resultat<void> fermer_fenetres_video(Application& app, uint64_t fenetre_avant, std::optional<MesureNiveaux> mesure) {
    if (fenetre_avant != 0) app.ecran().activer_fenetre(fenetre_avant);
    fermer_barre_video(app);
    fermer_bulle_camera(app);
    fermer_selection(app);
    if (mesure) mesure->arret->store(true);
    return {};
}

}  // namespace

Resultat<void> terminer_video(Application& app) {
    auto enregistrement = retirer_enregistrement(app.etat<EtatVideo>());
    if (!enregistrement) return {};
    EnregistrementVideo& e = *enregistrement;
    if (!e.tournage) return fermer_fenetres_video(app, e.reglages ? e.fenetre_avant : 0, std::move(e.mesure_niveaux));
    fermer_barre_video(app);
    fermer_bulle_camera(app);
    // Closed before the encoding ends: a trigger meanwhile finds no
    // recording and may open a new overlay, which this stop must not close.
    fermer_selection(app);
    auto fin = app.runtime().attendre_bloquant([&e]() -> Resultat<void> {
        // The finished file stays where it was filmed.
        return encoder_enregistrement(std::move(*e.tournage), std::move(e.effets),
                                      [](VideoTerminee, const std::filesystem::path&) -> Resultat<void> { return {}; });
    });
    return fin;
}

void lancer_arret_video(Application& app) {
    app.runtime().lancer([&app] {
        if (auto r = terminer_video(app); !r) signaler_erreur_capture(app, r.error());
    });
}

}  // namespace pixomare
