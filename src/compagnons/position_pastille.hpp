#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixomare {

// A monitor as the pill's placement sees it, physical pixels.
struct ZoneMoniteur {
    int32_t x = 0, y = 0;
    uint32_t largeur = 0, hauteur = 0;
    double echelle = 1.0;
    // The monitor less its docked bars.
    int32_t travail_x = 0, travail_y = 0;
    uint32_t travail_largeur = 0, travail_hauteur = 0;
};

inline constexpr double LARGEUR_PASTILLE = 500;
inline constexpr double LARGEUR_PASTILLE_CONTRACTEE = 194;
inline constexpr double HAUTEUR_PASTILLE = 56;

// "x,y": split at the first comma, both parts trimmed, each a signed 32-bit
// decimal with an optional sign. Anything else: none.
std::optional<std::pair<int32_t, int32_t>> lire_position_pastille(std::string_view texte);
std::string ecrire_position_pastille(int32_t x, int32_t y);

// The monitor holding a point (edges: left/top inside, right/bottom outside).
const ZoneMoniteur* moniteur_contenant(const std::vector<ZoneMoniteur>& moniteurs, int64_t x, int64_t y);

// Where the pill opens: the saved place when a monitor holds (x + 8, y + 8),
// else centred near the top of the primary monitor (the one holding (0, 0));
// none when there is no primary monitor.
std::optional<std::pair<int32_t, int32_t>> position_initiale_pastille(const std::vector<ZoneMoniteur>& moniteurs,
                                                                      std::string_view enregistree);

// The x that brings a pill of logical width w back inside the work area of
// the monitor under (x + 8, y + 8); x unchanged when no monitor holds it.
int32_t x_dans_zone_de_travail(const std::vector<ZoneMoniteur>& moniteurs, int32_t x, int32_t y,
                               double largeur_logique);

}  // namespace pixomare
