#pragma once

#include <memory>
#include <optional>
#include <string>

#include "captures/capture.hpp"
#include "captures/etat_captures.hpp"
#include "commun/image.hpp"
#include "commun/json_strict.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// Held by every store, edit and deletion of a capture, so that the captures
// folder cannot move under them.
Resultat<VerrouLectureEcriture::GardeLecture> lire_etat_captures(EtatCaptures& etat);

struct CaptureEnregistree {
    Capture capture;
    // The clipboard's refusal: the capture is stored all the same.
    std::optional<std::string> erreur_copie;
};

struct NouvelleCapture {
    // The taken image; shared, so a caller that keeps it needs no copy.
    std::shared_ptr<const ImageRgba> image;
    ContexteCapture contexte;
    Json formes = Json::array();
    // The page's annotated image, base64 PNG of the taken image's size.
    std::optional<std::string> rendu;
    // Hand a copy of the record to the thumbnail stack.
    bool carte = false;
    // The text already recognised in the image.
    std::optional<std::string> texte;
};

// The one writer of a new image capture: its three images, its row and
// full-text row, the text-recognition wake-up, the thumbnail card and the
// clipboard copy. Blocking.
Resultat<CaptureEnregistree> enregistrer_capture(Application& app, NouvelleCapture nouvelle);

}  // namespace pixomare
