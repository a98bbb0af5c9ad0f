#include "captures/stockage_prise.hpp"

namespace pixomare {

Resultat<PriseStockee> stocker_prise(Application&, ImageRgba, const ProvenanceCapture&) {
    return Erreur("Enregistrement des captures indisponible.");
}

}  // namespace pixomare
