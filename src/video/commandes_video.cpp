/*
 * Registers the three video commands on the dispatcher. video_etat reports the recording state as
 * of the video clock's current time. video_reglages reads the stored settings. video_regler
 * validates new settings and stores them. The settings are read and written through
 * attendre_bloquant, so the blocking file work runs off the calling task.
 */
#include "video/commandes_video.hpp"

#include "contexte/app_state.hpp"
#include "contexte/application.hpp"
#include "video/reglages_video.hpp"
#include "video/vue_etat_video.hpp"

namespace pixomare {

void enregistrer_commandes_video(Aiguilleur& aiguilleur) {
    aiguilleur.enregistrer(
        "video_etat", [](Application& app, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
            // The view depends on the time read at each call, so two calls during a recording can
            // answer differently.
            return vue_etat_video_json(vue_etat_courante(app.etat<EtatVideo>(), horloge_video(app).maintenant()));
        });
    aiguilleur.enregistrer(
        "video_reglages", [](Application& app, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
            auto& base = app.etat<AppState>().base;
            const auto reglages = PIX_ESSAYER(
                app.runtime().attendre_bloquant([&base] { return Resultat<Reglages>(lire_reglages_video(base)); }));
            return reglages_json(reglages);
        });
    // No recording can be prepared yet, so there is no sound preview or
    // camera bubble to bring in line with the stored settings.
    aiguilleur.enregistrer("video_regler",
                           [](Application& app, const Arguments& args, const AppelCommande&) -> Resultat<Reponse> {
                               const auto valeur = PIX_ESSAYER(args.valeur("reglages"));
                               // Invalid settings are refused before anything is stored, with the
                               // error tied to the `reglages` argument.
                               auto lus = lire_reglages(valeur);
                               if (!lus) return Erreur(args.erreur("reglages", lus.error()));
                               auto& base = app.etat<AppState>().base;
                               const auto stockes = PIX_ESSAYER(app.runtime().attendre_bloquant(
                                   [&base, r = *lus] { return enregistrer_reglages_video_bloquant(base, r); }));
                               // The answer is built from the settings the store returned, not
                               // from those received.
                               return reglages_json(stockes);
                           });
}

}  // namespace pixomare
