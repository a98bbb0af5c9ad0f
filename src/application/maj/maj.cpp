#include "application/maj/maj.hpp"

#include "contexte/app_state.hpp"
#include "contexte/application.hpp"
#include "application/maj/service_maj.hpp"
#include "application/menu/menu_notification.hpp"
#include "captures/etat_captures.hpp"
#include "captures/signaux.hpp"
#include "commun/temps.hpp"
#include "plateforme/programme.hpp"
#include "plateforme/remplacement_programme.hpp"
#include "video/etat_video.hpp"

namespace pixomare {
namespace {

JsonOrdonne texte_ou_nul(const std::optional<std::string>& t) { return t ? JsonOrdonne(*t) : JsonOrdonne(nullptr); }

Resultat<std::optional<EnregistrementMaj>> verifier(Application& app, const EtatMajs& etat) {
    // A fresh Updater is built for each check, using the check timeout.
    const auto updater = PIX_ESSAYER(
        Updater::creer(*etat.services.client, app.contexte().maj, app.contexte().version, DELAI_VERIFICATION));
    return updater.verifier();
}

// Download, lock, install: what follows the refusals.
Resultat<void> installer_offre(Application& app, EtatMajs& etat, EnregistrementMaj offre) {
    const auto echec = [&](const std::string& e) {
        return Erreur("Mise à jour " + offre.version + " non installée : " + e);
    };
    auto updater =
        Updater::creer(*etat.services.client, app.contexte().maj, app.contexte().version, DELAI_VERIFICATION);
    if (!updater) return echec(updater.error());
    // The download uses its own timeout, separate from the one the Updater was built with.
    offre.delai = DELAI_TELECHARGEMENT;
    auto octets = updater->telecharger(offre);
    if (!octets) return echec(octets.error());

    auto& captures = app.etat<EtatCaptures>();
    // Held until the process ends, so no capture is half-written meanwhile.
    auto garde = captures.ecriture.essayer_ecrire();
    if (!garde) {
        // A poisoned lock reports an inconsistent capture state; otherwise another write or a
        // folder move holds the lock.
        if (captures.ecriture.empoisonne()) return Erreur(ETAT_CAPTURES_INCOHERENT);
        return Erreur("Le dossier des captures est en cours de déplacement ou d'écriture : réessayez dans un instant.");
    }
    auto cible = etat.services.cible();
    if (!cible) return echec(cible.error());
    if (auto r = remplacer_programme(*cible, *octets); !r) return echec(r.error());
    // With the system services this restarts and ends the process, so the empty result is reached
    // only if sortir returns.
    etat.services.sortir(0);
    return {};
}

}  // namespace

EtatMajs& etat_majs(Application& app) { return app.etat<EtatMajs>(); }

ServicesMaj services_maj_du_systeme(std::function<void()> relancer) {
    return {creer_client_https(), [] { return chemin_programme(); },
            [relancer = std::move(relancer)](int code) {
                // The user sees the new version come up instead of the
                // program vanishing.
                if (relancer) relancer();
                // The process ends with the given code whether or not a restart function was
                // supplied.
                terminer_processus(code);
            }};
}

void enregistrer_etat_majs(Application& app) {
    app.etats().enregistrer<EtatMajs>(services_maj_du_systeme([&app] { app.relancer(); }));
}

JsonOrdonne serialiser_etat_majs(const VueEtatMajs& vue) {
    JsonOrdonne j = JsonOrdonne::object();
    // Each absent text becomes JSON null, so the page always receives the same four keys.
    j["disponible"] = texte_ou_nul(vue.disponible);
    j["verifiee"] = texte_ou_nul(vue.verifiee);
    j["erreur"] = texte_ou_nul(vue.erreur);
    j["dev"] = vue.dev;
    return j;
}

Resultat<Reponse> vue_etat_majs(const VueEtatMajs& vue) { return Reponse(serialiser_etat_majs(vue)); }

VueEtatMajs rechercher_maj(Application& app) { return rechercher_maj(app, etat_majs(app)); }

VueEtatMajs rechercher_maj(Application& app, EtatMajs& etat) {
    // The check runs before any lock is taken, so the view stays readable during the network call.
    auto reponse = verifier(app, etat);
    VueEtatMajs copie;
    {
        // A fault elsewhere must not stop the checks: the value is used as is.
        auto vue = etat.vue.verrouiller_malgre_poison();
        if (!reponse) {
            // A failed check sets only the error; the previous disponible, verifiee and stored
            // offer are kept.
            vue->erreur = "Vérification impossible : " + reponse.error();
        } else {
            vue->disponible = *reponse ? std::optional<std::string>((*reponse)->version) : std::nullopt;
            vue->verifiee = formater_local(Horloge::now(), "%H:%M");
            vue->erreur.reset();
            // The new offer, or its absence, replaces what installer_maj will read.
            auto trouvee = etat.trouvee.verrouiller_malgre_poison();
            *trouvee = std::move(*reponse);
        }
        copie = *vue;
    }
    if (copie.disponible)
        montrer_menu_maj(app, *copie.disponible);
    else
        cacher_menu_maj(app);
    app.evenements().emettre("maj://etat", serialiser_etat_majs(copie));
    return copie;
}

Resultat<void> installer_maj(Application& app) {
    if (app.etat<AppState>().dev) return Erreur(MAJ_EN_DEV);
    const bool sans_enregistrement =
        phase_video(*app.etat<EtatVideo>().enregistrement.verrouiller_malgre_poison()) == PhaseVideo::aucun;
    if (!sans_enregistrement) return Erreur("Finissez l'enregistrement avant la mise à jour.");
    auto& etat = etat_majs(app);
    std::optional<EnregistrementMaj> offre;
    {
        auto trouvee = etat.trouvee.verrouiller();
        if (!trouvee) return Erreur(MAJ_INCOHERENTE);
        offre = **trouvee;
    }
    if (!offre) return Erreur("Aucune mise à jour à installer : Pixomare est à jour.");
    // exchange returns the old flag, so a concurrent second call sees true and stops here.
    if (etat.installation_en_cours.exchange(true)) return Erreur("La mise à jour est déjà en cours d'installation.");
    auto r = installer_offre(app, etat, std::move(*offre));
    // Cleared once installer_offre returns; with the system services, that happens only when the
    // installation fails.
    etat.installation_en_cours.store(false);
    return r;
}

void installer_maj_depuis_menu(Application& app) {
    // From the menu there is no page call to answer, so a failure is reported through the capture
    // error signal.
    if (auto r = installer_maj(app); !r) signaler_erreur_capture(app, r.error());
}

}  // namespace pixomare
