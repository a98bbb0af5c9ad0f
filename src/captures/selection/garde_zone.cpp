/*
 * Stores the latest traced zone as a capture at once, replacing any capture this selection kept
 * before. sortir copies the zone out and clears `garde` under a single holding of the lock, so two
 * calls cannot both take the same old id. stocker deletes that old capture, stores the new one and
 * records the last zone. It then attaches the new id to the selection, or announces it if the
 * overlay has closed in the meantime. Both steps run together on the blocking pool.
 */
#include "captures/selection/garde_zone.hpp"

#include <memory>
#include <optional>
#include <string>

#include "contexte/application.hpp"
#include "captures/derniere_zone.hpp"
#include "captures/etat_captures.hpp"
#include "captures/signaux.hpp"
#include "captures/stockage.hpp"
#include "captures/suppression.hpp"
#include "captures/avis_captures.hpp"

namespace pixomare {
namespace {

// `ancienne` is the previously kept capture's id, which is deleted before the new one is stored.
struct AGarder {
    std::shared_ptr<const ImageRgba> image;
    ProvenanceCapture provenance;
    std::optional<DerniereZone> zone;
    std::optional<int64_t> ancienne;
};

// Copied out, and the kept capture taken out, under one holding of the lock.
Resultat<std::optional<AGarder>> sortir(EtatCaptures& etat, uint32_t trace) {
    auto g = etat.selection.verrouiller();
    if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
    if (!**g) return Erreur("La sélection est fermée.");
    SelectionEnCours& s = ***g;
    // No image, or a trace other than the latest, means there is nothing to keep: an empty result
    // rather than an error, with `garde` left untouched.
    if (!s.image || trace != s.dernier_trace) return std::optional<AGarder>{};
    AGarder a;
    a.image = s.image;
    a.provenance = s.fenetre_prise ? *s.fenetre_prise : s.provenance;
    a.zone = zone_tracee(s);
    a.ancienne = std::exchange(s.garde, std::nullopt);
    return std::optional<AGarder>(std::move(a));
}

// Returns the copy failure message, if any.
Resultat<std::optional<std::string>> stocker(Application& app, AGarder a) {
    if (a.ancienne) PIX_VERIFIER(supprimer_capture(app, *a.ancienne));
    NouvelleCapture n;
    n.image = a.image;
    n.contexte = {a.provenance.ecran, a.provenance.titre, a.provenance.application, a.provenance.echelle};
    auto stockee = PIX_ESSAYER(enregistrer_capture(app, std::move(n)));
    if (a.zone) ecrire_derniere_zone(app, *a.zone);
    auto g = app.etat<EtatCaptures>().selection.verrouiller();
    if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
    if (**g) {
        (**g)->garde = stockee.capture.id;
    } else {
        // The overlay was left while this was stored: the capture stays
        // in the library and shows on the stack.
        g.reset();
        app.avis().envoyer(AvisCaptureGardee{std::move(stockee.capture)});
    }
    return std::move(stockee.erreur_copie);
}

}  // namespace

// In the nested optional, an empty outer value means nothing was kept (false), and the inner value
// holds a copy failure.
Resultat<bool> garder_zone(Application& app, uint32_t trace) {
    auto copie = PIX_ESSAYER(
        app.runtime().attendre_bloquant([&app, trace]() -> Resultat<std::optional<std::optional<std::string>>> {
            auto a = PIX_ESSAYER(sortir(app.etat<EtatCaptures>(), trace));
            if (!a) return std::optional<std::optional<std::string>>{};
            return std::optional<std::optional<std::string>>(PIX_ESSAYER(stocker(app, std::move(*a))));
        }));
    if (!copie) return false;
    if (*copie) signaler_erreur_capture(app, "Capture enregistrée, mais pas copiée : " + **copie);
    annoncer_captures_changees(app);
    return true;
}

}  // namespace pixomare
