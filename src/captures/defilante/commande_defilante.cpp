/*
 * Registers the command that turns the overlay's kept zone into a scrolling capture. It parses the
 * way and checks on the main thread that the overlay is open. It then stores a fresh stop flag in
 * the capture state's run slot, cuts a hole over the zone and runs the stitching loop on the
 * blocking pool. Outcomes go out through the capture signals before the selection is finished and
 * a null reply is returned.
 */
#include "captures/defilante/commande_defilante.hpp"

#include <atomic>
#include <memory>

#include "contexte/application.hpp"
#include "captures/defilante/boucle_defilante.hpp"
#include "captures/etat_captures.hpp"
#include "captures/selection/fin_selection.hpp"
#include "captures/selection/ouverture_selection.hpp"
#include "captures/signaux.hpp"

namespace pixomare {
namespace {

using namespace std::chrono_literals;

// Once the hole is cut, the window beneath must repaint what the overlay
// covered before the first view is copied: without a compositor the screen
// shows the overlay's last pixels until it does.
constexpr auto ATTENTE_TROU = 300ms;

// None when the lock fails, no selection is open or it has no rectangle yet; the hole uses the
// rectangle's desktop coordinates.
std::optional<ZoneEcran> zone_a_percer(EtatCaptures& etat) {
    auto g = etat.selection.verrouiller();
    if (!g || !**g || !(**g)->rectangle) return std::nullopt;
    const RectanglePris& r = *(**g)->rectangle;
    return ZoneEcran{r.bureau_x, r.bureau_y, r.largeur, r.hauteur};
}

// Runs on the main thread and is true only when the windows exist and accepted the cut; the
// failure path passes no zone.
bool percer(Application& app, std::optional<ZoneEcran> trou) {
    return app.runtime().sur_main([&app, trou] {
        Fenetres* f = app.fenetres();
        return f && f->percer(LABEL_SELECTION, trou).has_value();
    });
}

Resultat<Reponse> defiler(Application& app, const Arguments& args, const AppelCommande&) {
    const std::string texte = PIX_ESSAYER(args.texte("facon"));
    const auto facon = lire_facon(texte);
    if (!facon) return Erreur("Façon de défiler inconnue.");
    const bool ouverte = app.runtime().sur_main([&app] {
        Fenetres* f = app.fenetres();
        return f && f->existe(LABEL_SELECTION);
    });
    if (!ouverte) return Erreur("La sélection est fermée.");

    auto& etat = app.etat<EtatCaptures>();
    auto arret = std::make_shared<std::atomic<bool>>(false);
    {
        // Claims the single run slot with the new flag: a flag already present means another run
        // holds it.
        auto g = etat.defilement.verrouiller();
        if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
        if (**g) return Erreur("Une capture défilante est déjà en cours.");
        **g = arret;
    }
    // The application under the zone shows through the overlay and takes the
    // wheel, injected or the user's own.
    const auto trou = zone_a_percer(etat);
    // No rectangle means no hole, and then no repaint wait before the first view.
    const bool perce = trou && percer(app, trou);
    auto issue = app.runtime().attendre_bloquant([&app, &facon, &arret, perce]() -> Resultat<IssueDefilement> {
        if (perce) horloge_defilement(app).attendre(ATTENTE_TROU);
        return boucle_capture_defilante(app, *facon, arret);
    });
    // The slot is freed whatever the loop returned, so a later run can start.
    if (auto g = etat.defilement.verrouiller()) (*g)->reset();

    if (!issue) {
        (void)percer(app, std::nullopt);
        return Erreur(issue.error());
    }
    if (!issue->capture) {
        signaler_erreur_capture(
            app, facon->manuel ? "Rien n'a défilé" : "Rien n'a défilé. Essayez « Je fais défiler moi-même ».");
    } else {
        if (issue->erreur_copie)
            signaler_erreur_capture(app, "Capture enregistrée, mais pas copiée : " + *issue->erreur_copie);
        annoncer_captures_changees(app);
    }
    PIX_VERIFIER(terminer_selection(app));
    return JsonOrdonne(nullptr);
}

}  // namespace

void enregistrer_commande_defilante(Aiguilleur& aiguilleur) {
    aiguilleur.enregistrer("captures_selection_defiler", defiler);
}

}  // namespace pixomare
