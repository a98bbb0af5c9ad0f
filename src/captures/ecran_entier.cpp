/*
 * Takes whole-monitor and last-zone captures. Both paths hide the excluded windows only while the
 * pixels are copied, then store the image with its provenance. Through annoncer_prise they then
 * report any clipboard copy failure and announce the changed captures. The synchronous functions
 * run the grab through attendre_bloquant, and the declencher_ functions wrap them in a task that
 * turns their errors into capture error reports.
 */
#include "captures/ecran_entier.hpp"

#include "contexte/application.hpp"
#include "captures/derniere_zone.hpp"
#include "captures/fenetres_exclues.hpp"
#include "captures/prise_ecran.hpp"
#include "captures/signaux.hpp"
#include "captures/stockage_prise.hpp"
#include "captures/avis_captures.hpp"

namespace pixomare {
namespace {

constexpr const char* ZONE_CHANGEE =
    "L'écran de la dernière zone a changé (débranché, déplacé ou d'une autre taille) : rien n'est pris.";

Resultat<PriseStockee> prendre_ecran_entier(Application& app) {
    const auto ecran = PIX_ESSAYER(ecran_sous_curseur(app));
    // The hiding object lives only inside this lambda, so it is destroyed as soon as the copy
    // returns, before the image is stored.
    auto image = [&] {
        auto masquees = FenetresMasquees::masquer(app);
        return capturer_ecran(app, ecran.x, ecran.y);
    }();
    if (!image) return Erreur(image.error());
    return stocker_prise(app, std::move(*image), ecran.provenance());
}

Resultat<PriseStockee> prendre_derniere_zone(Application& app) {
    const auto zone = lire_derniere_zone(app);
    if (!zone) return Erreur("Aucune zone n'a encore été prise.");
    auto moniteurs = app.moniteurs().moniteurs();
    if (!moniteurs) return Erreur("Écrans illisibles : " + moniteurs.error());
    // The zone is taken only when a monitor still has the recorded position and size; otherwise
    // nothing is copied.
    if (!moniteur_de_la_zone(*zone, *moniteurs)) return Erreur(ZONE_CHANGEE);
    auto image = [&] {
        auto masquees = FenetresMasquees::masquer(app);
        return app.ecran().copier(zone_sur_le_bureau(*zone));
    }();
    if (!image) return Echec("Capture de la dernière zone", image.error());
    // The title and application come from the foreground window at storing time, while the screen
    // name and scale are the recorded ones.
    auto [titre, application] = fenetre_de_l_application(app, app.ecran().fenetre_premier_plan());
    return stocker_prise(app, std::move(*image),
                         {zone->ecran, std::move(titre), std::move(application), zone->echelle});
}

// What every grab does once stored: the copy failure first, then the news.
void annoncer_prise(Application& app, const PriseStockee& prise) {
    if (prise.erreur_copie)
        signaler_erreur_capture(app, "Capture enregistrée, mais pas copiée : " + *prise.erreur_copie);
    annoncer_captures_changees(app);
}

}  // namespace

Resultat<JsonOrdonne> lancer_ecran_entier(Application& app) {
    // The start notice goes out before the grab, even when the grab then fails.
    app.avis().envoyer(AvisCaptureCommencee{});
    auto prise = PIX_ESSAYER(app.runtime().attendre_bloquant([&app] { return prendre_ecran_entier(app); }));
    annoncer_prise(app, prise);
    return std::move(prise.capture);
}

void reprendre_derniere_zone(Application& app) {
    app.avis().envoyer(AvisCaptureCommencee{});
    // Errors end here as a capture error report; nothing is returned to the caller.
    auto prise = app.runtime().attendre_bloquant([&app] { return prendre_derniere_zone(app); });
    if (!prise) {
        signaler_erreur_capture(app, prise.error());
        return;
    }
    annoncer_prise(app, *prise);
}

void declencher_ecran_entier(Application& app) {
    app.runtime().lancer([&app] {
        if (auto r = lancer_ecran_entier(app); !r) signaler_erreur_capture(app, r.error());
    });
}

void declencher_derniere_zone(Application& app) {
    app.runtime().lancer([&app] { reprendre_derniere_zone(app); });
}

}  // namespace pixomare
