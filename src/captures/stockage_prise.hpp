#pragma once

#include <optional>
#include <string>

#include "captures/etat_captures.hpp"
#include "commun/image.hpp"
#include "commun/json_strict.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

class Application;

struct PriseStockee {
    // The stored capture as the pages receive it.
    JsonOrdonne capture;
    // The clipboard's refusal; the capture is stored all the same.
    std::optional<std::string> erreur_copie;
};

// Stores a grab of the whole screen or of the last zone as a new capture:
// no shapes, no annotated image, pushed onto the thumbnail stack, the image
// copied to the clipboard. Blocking.
Resultat<PriseStockee> stocker_prise(Application& app, ImageRgba image, const ProvenanceCapture& provenance);

}  // namespace pixomare
