/*
 * Links library notices to the companion windows. A saved, changed or deleted capture updates the
 * thumbnail stack, and a started capture prepares the thumbnail window.
 */
#include "compagnons/abonnements_compagnons.hpp"

#include "captures/avis_captures.hpp"
#include "compagnons/epingles.hpp"
#include "compagnons/vignettes.hpp"
#include "contexte/application.hpp"

namespace pixomare {

void abonner_compagnons(Application& app) {
    Avis& avis = app.avis();
    avis.ecouter<AvisCaptureGardee>([&app](const AvisCaptureGardee& e) { pousser_vignette(app, e.capture); });
    avis.ecouter<AvisCaptureModifiee>(
        [&app](const AvisCaptureModifiee& e) { rafraichir_vignette_modifiee(app, e.capture); });
    avis.ecouter<AvisCaptureSupprimee>(
        [&app](const AvisCaptureSupprimee& e) { retirer_vignette_supprimee(app, e.id); });
    avis.ecouter<AvisCaptureCommencee>([&app](const AvisCaptureCommencee&) { preparer_fenetre_vignettes(app); });
    // A pin request is answered with what ouvrir_fenetre_epingle returns; the frame is copied
    // field by field into a CadreEpingle.
    avis.repondre<EpinglerCapture>([&app](const EpinglerCapture& q) {
        return ouvrir_fenetre_epingle(app, q.capture,
                                      CadreEpingle{q.cadre.x, q.cadre.y, q.cadre.largeur, q.cadre.hauteur});
    });
}

}  // namespace pixomare
