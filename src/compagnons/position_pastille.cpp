/*
 * Parses and formats the pill's saved "x,y" place and computes where the pill goes among the
 * monitors. All values are in physical pixels, with 64-bit intermediates saturated back to 32
 * bits.
 */
#include "compagnons/position_pastille.hpp"

#include <algorithm>
#include <charconv>

#include "commun/saturation.hpp"
#include "commun/texte.hpp"

namespace pixomare {
namespace {

// A bare sign such as "-", or any non-digit including an inner space, gives none.
std::optional<int32_t> entier_signe(std::string_view t) {
    if (t.empty()) return std::nullopt;
    bool negatif = false;
    if (t.front() == '+' || t.front() == '-') {
        negatif = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    // Digits accumulate in 64 bits and stop past 2147483648, the magnitude of INT32_MIN. So
    // "-2147483648" is accepted, while "2147483648" passes this loop and then fails the range
    // check below.
    int64_t v = 0;
    for (char c : t) {
        v = v * 10 + (c - '0');
        if (v > 2147483648LL) return std::nullopt;
    }
    if (negatif) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(v);
}

}  // namespace

std::optional<std::pair<int32_t, int32_t>> lire_position_pastille(std::string_view texte) {
    const auto virgule = texte.find(',');
    if (virgule == std::string_view::npos) return std::nullopt;
    // Splits at the first comma, so "1,2,3" passes "2,3" to entier_signe, which rejects it.
    const auto x = entier_signe(rogner(texte.substr(0, virgule)));
    const auto y = entier_signe(rogner(texte.substr(virgule + 1)));
    if (!x || !y) return std::nullopt;
    return std::pair{*x, *y};
}

std::string ecrire_position_pastille(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }

const ZoneMoniteur* moniteur_contenant(const std::vector<ZoneMoniteur>& moniteurs, int64_t x, int64_t y) {
    for (const auto& m : moniteurs)
        if (x >= m.x && x < int64_t{m.x} + m.largeur && y >= m.y && y < int64_t{m.y} + m.hauteur) return &m;
    return nullptr;
}

std::optional<std::pair<int32_t, int32_t>> position_initiale_pastille(const std::vector<ZoneMoniteur>& moniteurs,
                                                                      std::string_view enregistree) {
    if (auto p = lire_position_pastille(enregistree))
        if (moniteur_contenant(moniteurs, int64_t{p->first} + 8, int64_t{p->second} + 8)) return p;
    const ZoneMoniteur* principal = moniteur_contenant(moniteurs, 0, 0);
    if (!principal) return std::nullopt;
    const double s = principal->echelle;
    const int64_t x =
        int64_t{principal->x} + sature_tronque<int32_t>(principal->largeur * 0.5 - LARGEUR_PASTILLE * s * 0.5);
    const int64_t y = int64_t{principal->y} + sature_tronque<int32_t>(24 * s);
    return std::pair{sature<int32_t>(x), sature<int32_t>(y)};
}

int32_t x_dans_zone_de_travail(const std::vector<ZoneMoniteur>& moniteurs, int32_t x, int32_t y,
                               double largeur_logique) {
    const ZoneMoniteur* m =
        moniteur_contenant(moniteurs, sature_arrondi<int32_t>(x + 8.0), sature_arrondi<int32_t>(y + 8.0));
    if (!m) return x;
    // Pill width in physical pixels on that monitor: 500 logical at scale 2 gives 1000.
    const int64_t wp = sature_arrondi<int32_t>(largeur_logique * m->echelle);
    // Pulled left until the right edge fits, then pushed right to the work area's left edge, so a
    // pill wider than the work area ends flush with its left side.
    int64_t nx = std::min<int64_t>(x, int64_t{m->travail_x} + m->travail_largeur - wp);
    nx = std::max<int64_t>(nx, m->travail_x);
    return sature<int32_t>(nx);
}

}  // namespace pixomare
