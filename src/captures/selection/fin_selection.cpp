/*
 * Ends a selection overlay in one of four ways: announce the capture already kept, save the traced
 * zone with its shapes and optional render, delete the kept capture, or store the whole frozen
 * monitor. Each action copies what it needs out of the selection state under its lock and releases
 * it. The storage work then runs on the blocking pool. In the saving paths, quitter_selection runs
 * only after storing has succeeded, so a failure leaves the overlay open. The selection is
 * forgotten by the window's destroy handler, or directly when there is no window.
 */
#include "captures/selection/fin_selection.hpp"

#include <memory>

#include "contexte/application.hpp"
#include "captures/edition.hpp"
#include "captures/etat_captures.hpp"
#include "captures/operations_etat.hpp"
#include "captures/presse_papiers.hpp"
#include "captures/selection/fenetres_selection.hpp"
#include "captures/selection/ouverture_selection.hpp"
#include "captures/signaux.hpp"
#include "captures/stockage.hpp"
#include "captures/stockage_prise.hpp"
#include "captures/suppression.hpp"
#include "captures/avis_captures.hpp"
#include "plateforme/png.hpp"

namespace pixomare {
namespace {

constexpr const char* AUCUNE_CAPTURE = "Aucune capture en cours.";

// Snapshot taken out of the selection so that saving runs without the lock; `garde` is the id of a
// capture already stored for this selection by garder_zone, if there is one.
struct Sauvegarde {
    std::shared_ptr<const ImageRgba> image;
    bool rectangle = false;
    ZoneEcran cadre_epingle;
    ProvenanceCapture provenance;
    std::optional<int64_t> garde;
};

// Fails on a broken lock, when no selection is open, or when no zone has been taken yet. The
// provenance is the picked window's when one was taken, otherwise the overlay's own.
Resultat<Sauvegarde> lire_sauvegarde(EtatCaptures& etat) {
    auto g = etat.selection.verrouiller();
    if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
    if (!**g) return Erreur(AUCUNE_CAPTURE);
    const SelectionEnCours& s = ***g;
    if (!s.image) return Erreur("Aucune zone n'est tracée.");
    ZoneEcran cadre;
    // Without a rectangle the frame stays default; it is read only for pinning, which requires a
    // rectangle.
    if (s.rectangle) cadre = {s.rectangle->bureau_x, s.rectangle->bureau_y, s.rectangle->largeur, s.rectangle->hauteur};
    return Sauvegarde{s.image, s.rectangle.has_value(), cadre, s.fenetre_prise ? *s.fenetre_prise : s.provenance,
                      s.garde};
}

struct Sauvee {
    Capture capture;
    std::optional<std::string> erreur_copie;
};

Resultat<Sauvee> sauver(Application& app, const Sauvegarde& s, Json formes, std::optional<std::string> rendu) {
    // A kept capture and no new render means nothing was drawn, so the stored capture is read back
    // unchanged.
    if (s.garde && !rendu) return Sauvee{PIX_ESSAYER(lire_capture(app, *s.garde)), std::nullopt};
    // A kept capture with a render is updated in place: the new shapes replace the old ones, and
    // orientation, crop and background are reset. The render is then copied as a PNG; an encoding
    // or copy failure goes into erreur_copie rather than failing the save.
    if (s.garde) {
        Modification m;
        m.id = *s.garde;
        m.formes = std::move(formes);
        m.orientation = Json(0);
        m.recadrage = Json(nullptr);
        m.fond = Json(nullptr);
        m.rendu = std::move(rendu);
        auto modifiee = PIX_ESSAYER(modifier_capture(app, m));
        Sauvee r{std::move(modifiee.capture), std::nullopt};
        auto png = encoder_png(modifiee.rendu);
        auto copie = png ? copier_png(app, std::make_shared<const std::vector<uint8_t>>(std::move(*png)))
                         : Resultat<void>(Erreur(png.error()));
        if (!copie) r.erreur_copie = copie.error();
        return r;
    }
    // No capture kept yet: a new one is stored from the zone's image, and enregistrer_capture
    // reports its own copy failure.
    NouvelleCapture n;
    n.image = s.image;
    n.contexte = {s.provenance.ecran, s.provenance.titre, s.provenance.application, s.provenance.echelle};
    n.formes = std::move(formes);
    n.rendu = std::move(rendu);
    auto stockee = PIX_ESSAYER(enregistrer_capture(app, std::move(n)));
    return Sauvee{std::move(stockee.capture), std::move(stockee.erreur_copie)};
}

}  // namespace

// The foreground goes back first. The close runs on the main thread. When no overlay window
// exists, no destroy event will come, so the selection is forgotten here instead.
void quitter_selection(Application& app) {
    if (auto f = fenetre_premier_plan_memorisee(app)) app.ecran().activer_fenetre(*f);
    const bool fermee = app.runtime().sur_main([&app] {
        Fenetres* f = app.fenetres();
        if (!f || !f->existe(LABEL_SELECTION)) return false;
        // It must not take the focus back while it goes.
        (void)f->refuser_focus(LABEL_SELECTION);
        (void)f->fermer(LABEL_SELECTION);
        return true;
    });
    if (!fermee) oublier_selection(app);
}

// The optional value returned by verrouiller_etat_captures holds the kept capture's id. The
// overlay closes in every case, but the capture is looked up and announced only when one was kept.
Resultat<void> terminer_selection(Application& app) {
    const auto garde = PIX_ESSAYER(verrouiller_etat_captures(app));
    quitter_selection(app);
    if (!garde) return {};
    auto capture = PIX_ESSAYER(app.runtime().attendre_bloquant([&app, id = *garde] { return lire_capture(app, id); }));
    app.avis().envoyer(AvisCaptureGardee{std::move(capture)});
    return {};
}

Resultat<JsonOrdonne> enregistrer_selection(Application& app, Json formes, std::optional<std::string> rendu,
                                            bool epingler) {
    // The snapshot is read before anything else, so a missing zone fails while the overlay is
    // still open.
    Sauvegarde s = PIX_ESSAYER(lire_sauvegarde(app.etat<EtatCaptures>()));
    auto sauvee = PIX_ESSAYER(
        app.runtime().attendre_bloquant([&app, &s, formes = std::move(formes), rendu = std::move(rendu)]() mutable {
            return sauver(app, s, std::move(formes), std::move(rendu));
        }));
    // A copy failure is only reported: the capture is saved and the call still succeeds.
    if (sauvee.erreur_copie)
        signaler_erreur_capture(app, "Capture enregistrée, mais pas copiée : " + *sauvee.erreur_copie);
    quitter_selection(app);
    app.avis().envoyer(AvisCaptureGardee{sauvee.capture});
    annoncer_captures_changees(app);
    // Pinning needs a rectangle. If no handler answers, the result becomes EPINGLE_INDISPONIBLE. A
    // pin failure is reported, and the saved capture is still returned.
    if (epingler && s.rectangle) {
        if (auto r = app.runtime().attendre_bloquant([&app, &sauvee, cadre = s.cadre_epingle] {
                return app.avis()
                    .demander(EpinglerCapture{sauvee.capture, cadre})
                    .value_or(Erreur(EPINGLE_INDISPONIBLE));
            });
            !r)
            signaler_erreur_capture(app, r.error());
    }
    return capture_json(sauvee.capture);
}

Resultat<void> jeter_selection(Application& app) {
    const auto garde = PIX_ESSAYER(verrouiller_etat_captures(app));
    if (garde) {
        // The kept capture is deleted before the overlay closes.
        PIX_VERIFIER(app.runtime().attendre_bloquant([&app, id = *garde] { return supprimer_capture(app, id); }));
        annoncer_captures_changees(app);
    }
    quitter_selection(app);
    return {};
}

// Uses the frozen picture and the overlay's own provenance; any kept capture or traced zone is
// left as it is.
Resultat<JsonOrdonne> ecran_entier_selection(Application& app) {
    std::shared_ptr<const EcranFige> fige;
    ProvenanceCapture provenance;
    {
        auto g = app.etat<EtatCaptures>().selection.verrouiller();
        if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
        if (!**g) return Erreur(AUCUNE_CAPTURE);
        fige = (**g)->fige;
        provenance = (**g)->provenance;
    }
    // The frozen picture taken at the opening: a fresh copy now would show
    // the overlay itself.
    const std::shared_ptr<const ImageRgba> ecran = fige ? fige->attendre().image : nullptr;
    // An opening whose grab failed leaves the frozen screen without a picture.
    if (!ecran) return Erreur("Capture de l'écran impossible : aucune image de l'écran");
    auto prise = PIX_ESSAYER(app.runtime().attendre_bloquant(
        [&app, &ecran, &provenance] { return stocker_prise(app, *ecran, provenance); }));
    if (prise.erreur_copie)
        signaler_erreur_capture(app, "Capture enregistrée, mais pas copiée : " + *prise.erreur_copie);
    quitter_selection(app);
    annoncer_captures_changees(app);
    return std::move(prise.capture);
}

}  // namespace pixomare
