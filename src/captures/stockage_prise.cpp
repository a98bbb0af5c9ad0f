/*
 * Stores a raw grab as a new capture with no shapes, annotated image or text, pushed onto the
 * thumbnail stack, and returns the record as the pages' JSON. With `texte` left empty,
 * enregistrer_capture copies the PNG and wakes the text reader.
 */
#include "captures/stockage_prise.hpp"

#include <memory>

#include "captures/capture.hpp"
#include "captures/stockage.hpp"

namespace pixomare {

Resultat<PriseStockee> stocker_prise(Application& app, ImageRgba image, const ProvenanceCapture& provenance) {
    NouvelleCapture nouvelle;
    nouvelle.image = std::make_shared<const ImageRgba>(std::move(image));
    nouvelle.contexte = {provenance.ecran, provenance.titre, provenance.application, provenance.echelle};
    nouvelle.carte = true;
    auto stockee = PIX_ESSAYER(enregistrer_capture(app, std::move(nouvelle)));
    return PriseStockee{capture_json(stockee.capture), std::move(stockee.erreur_copie)};
}

}  // namespace pixomare
