#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "captures/etat_captures.hpp"
#include "commun/image.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

class Application;

inline constexpr const char* ZONE_VIDE = "La zone tracée est vide.";
inline constexpr const char* TRACE_PERIME = "Un tracé plus récent a été pris.";

// A traced rectangle in page pixels, relative to the overlay.
struct ZoneCss {
    double x = 0, y = 0, largeur = 0, hauteur = 0;
};

// A zone of the monitor, physical pixels relative to its top-left corner.
struct ZoneDansMoniteur {
    uint32_t x = 0, y = 0, largeur = 0, hauteur = 0;
    bool operator==(const ZoneDansMoniteur&) const = default;
};

// Page pixels to the monitor's: each edge times `facteur`, halves away
// from zero, held on the monitor (mw x mh). A factor that is not a finite
// positive number, or nothing left, is "La zone tracée est vide.".
Resultat<ZoneDansMoniteur> zone_en_pixels(const ZoneCss& zone, double facteur, uint32_t mw, uint32_t mh);

// The rectangle cut out of a picture, held inside it.
ImageRgba decouper_image(const ImageRgba& image, const ZoneDansMoniteur& zone);

// A 24-bit BMP file of the picture: bottom row first, BGR, rows padded to
// four bytes.
std::vector<uint8_t> encoder_bmp(const ImageRgba& image);

// `captures_selection_prendre`: the answer's bytes (none in text mode).
// `fenetre` is an index into the windows listed last. Blocking.
Resultat<std::vector<uint8_t>> prendre_zone(Application& app, const ZoneCss& zone, double facteur, uint32_t trace,
                                            std::optional<uint64_t> fenetre);

}  // namespace pixomare
