#pragma once

#include <cstdint>
#include <optional>

#include "captures/capture.hpp"

namespace pixomare {

// A screen rectangle in physical pixels at which a pin stands.
struct CadreEpingle {
    int32_t x = 0, y = 0;
    uint32_t largeur = 0, hauteur = 0;
    bool operator==(const CadreEpingle&) const = default;
};

struct TailleBase {
    uint32_t largeur = 0, hauteur = 0;
    bool operator==(const TailleBase&) const = default;
};

// A work area in physical pixels.
struct ZoneTravail {
    int32_t x = 0, y = 0;
    uint32_t largeur = 0, hauteur = 0;
};

// The size of the capture's rendered image: oriented, cropped, framed.
TailleBase taille_base_epingle(const Capture& capture);

struct OuvertureEpingle {
    CadreEpingle cadre;
    double pourcent = 100;
};

// Centred on the work area at the zoom that fits 80 % of it, never above
// 100 %; no lower bound.
OuvertureEpingle ouverture_centree(TailleBase base, const ZoneTravail& zone);

struct ZoomEpingle {
    CadreEpingle cadre;
    double pourcent = 100;
};

// The zoom clamped to 20-500 % and to a longer side of at most 8192
// pixels (NaN or infinite: 100), and the window resized so the point at
// the anchor's fractions stays where it was on the screen.
ZoomEpingle zoom_epingle(TailleBase base, const CadreEpingle& actuel, double pourcent, double ancre_x, double ancre_y);

}  // namespace pixomare
