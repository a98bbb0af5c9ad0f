/*
 * Pure geometry of pins: the base size a capture renders at, the frame it opens in on a work area,
 * and the frame after a zoom around an anchor point. Sums and products saturate at the integer
 * limits instead of wrapping.
 */
#include "compagnons/geometrie_epingle.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "commun/saturation.hpp"

namespace pixomare {
namespace {

constexpr double ZOOM_MIN = 20;
constexpr double ZOOM_MAX = 500;
// 8192 pixels at 100 %, as a percentage numerator.
constexpr double COTE_MAX_POURCENT = 819200;

uint32_t cote_a_l_echelle(uint32_t base, double facteur) {
    // The side is rounded, saturated and never below 1 pixel, so 20 % of a 2-pixel side gives 1
    // rather than 0.
    return std::max<uint32_t>(1, sature_arrondi<uint32_t>(static_cast<double>(base) * facteur));
}

// An anchor outside 0 to 1 is clamped to the nearest edge; a NaN or infinite anchor falls back to
// the centre.
double ancre(double v) { return std::isfinite(v) ? borne(v, 0.0, 1.0) : 0.5; }

// Saturated rather than wrapped: a pin pushed past the edge of the
// coordinate space stays at that edge instead of jumping to the other.
int32_t decale(int32_t position, int64_t delta) { return sature<int32_t>(int64_t{position} + delta); }

}  // namespace

TailleBase taille_base_epingle(const Capture& capture) {
    uint32_t w = capture.largeur, h = capture.hauteur;
    // An odd orientation value swaps width and height.
    if (capture.orientation & 1) std::swap(w, h);
    // A crop sets the size outright, replacing the oriented one.
    if (capture.recadrage) w = capture.recadrage->largeur, h = capture.recadrage->hauteur;
    if (capture.fond) {
        // The margin is a percentage of the longer side. For example, 10 on a 1000 x 600 image
        // adds 100 to every side, giving 1200 x 800.
        const uint32_t m = sature_arrondi<uint32_t>(static_cast<double>(capture.fond->marge) *
                                                    static_cast<double>(std::max(w, h)) / 100.0);
        // Saturated: a wrapped sum would make a huge frame a tiny pin.
        w = sature<uint32_t>(uint64_t{w} + 2 * uint64_t{m});
        h = sature<uint32_t>(uint64_t{h} + 2 * uint64_t{m});
    }
    return {w, h};
}

OuvertureEpingle ouverture_centree(TailleBase base, const ZoneTravail& zone) {
    // For example, a 1000 x 800 base on a 1920 x 1040 area gives min(1.536, 1.04, 1) = 1, so 100
    // %. A 3000 x 800 base gives 0.512.
    const double f = std::min({0.8 * zone.largeur / std::max<double>(base.largeur, 1),
                               0.8 * zone.hauteur / std::max<double>(base.hauteur, 1), 1.0});
    OuvertureEpingle o;
    o.pourcent = f * 100;
    o.cadre.largeur = cote_a_l_echelle(base.largeur, f);
    o.cadre.hauteur = cote_a_l_echelle(base.hauteur, f);
    // Integer halving truncates toward zero; for example, 1920 - 1535 = 385 gives 192.
    const auto moitie = [](uint32_t zone_cote, uint32_t cote) { return (int64_t{zone_cote} - int64_t{cote}) / 2; };
    o.cadre.x = decale(zone.x, moitie(zone.largeur, o.cadre.largeur));
    o.cadre.y = decale(zone.y, moitie(zone.hauteur, o.cadre.hauteur));
    return o;
}

ZoomEpingle zoom_epingle(TailleBase base, const CadreEpingle& actuel, double pourcent, double ancre_x, double ancre_y) {
    double p = 100;
    if (std::isfinite(pourcent)) {
        // This ceiling keeps the longer side at 8192 pixels; for example, a 4096-wide base caps at
        // 200 %.
        const double plafond = COTE_MAX_POURCENT / std::max<double>({static_cast<double>(base.largeur),
                                                                     static_cast<double>(base.hauteur), 1.0});
        p = std::min(borne(pourcent, ZOOM_MIN, ZOOM_MAX), plafond);
    }
    const double ax = ancre(ancre_x), ay = ancre(ancre_y);
    ZoomEpingle z;
    z.pourcent = p;
    z.cadre.largeur = cote_a_l_echelle(base.largeur, p / 100);
    z.cadre.hauteur = cote_a_l_echelle(base.hauteur, p / 100);
    // This shift keeps the anchor point fixed. Growing from 400 to 600 wide at anchor 0.5 gives dx
    // = 200 - 300 = -100, so the left edge moves 100 pixels left.
    const int32_t dx = sature_arrondi<int32_t>(actuel.largeur * ax - z.cadre.largeur * ax);
    const int32_t dy = sature_arrondi<int32_t>(actuel.hauteur * ay - z.cadre.hauteur * ay);
    z.cadre.x = decale(actuel.x, dx);
    z.cadre.y = decale(actuel.y, dy);
    return z;
}

}  // namespace pixomare
