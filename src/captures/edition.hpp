#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "captures/capture.hpp"
#include "commun/image.hpp"
#include "commun/json_strict.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// An edit as a page sends it: every value replaces the stored one.
struct Modification {
    int64_t id = 0;
    Json formes;
    // Must be a JSON integer 0 to 7; absent is refused like any other value.
    std::optional<Json> orientation;
    std::optional<Json> recadrage;
    std::optional<Json> fond;
    // The oriented image with its shapes drawn, base64 PNG.
    std::optional<std::string> rendu;
};

struct CaptureModifiee {
    Capture capture;
    // The new rendered image.
    ImageRgba rendu;
};

// The crop of an edit of an image of W x H (oriented): null is no crop,
// the whole image too.
Resultat<std::optional<Recadrage>> lire_recadrage_modifie(const Json& valeur, uint32_t largeur, uint32_t hauteur);
// The background of an edit, within its limits; null is none.
Resultat<std::optional<Fond>> lire_fond_modifie(const Json& valeur);

// The base image of an edit: the page's annotated image, else the source
// file turned.
Resultat<ImageRgba> image_orientee(const std::optional<std::string>& rendu, const std::filesystem::path& source,
                                   uint32_t largeur, uint32_t hauteur, uint8_t orientation);

// Applies an edit: the source file is only read; the rendered and thumbnail
// images are written again, then the row. Blocking.
Resultat<CaptureModifiee> modifier_capture(Application& app, const Modification& modification);

}  // namespace pixomare
