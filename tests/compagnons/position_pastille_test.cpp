/*
 * Tests the pure position helpers: parsing "x,y" text, picking the initial place from the saved
 * text and the monitors, and pulling x back inside a work area by the pill's width times the
 * monitor scale. ecran builds a monitor whose work area is the same rectangle, 40 px shorter.
 */
#include "compagnons/position_pastille.hpp"

#include <gtest/gtest.h>

using namespace pixomare;

namespace {
ZoneMoniteur ecran(int32_t x, int32_t y, uint32_t w, uint32_t h, double s = 1.0) {
    // The work area keeps the monitor's origin and width and drops 40 px of height.
    return {x, y, w, h, s, x, y, w, h - 40};
}
using P = std::optional<std::pair<int32_t, int32_t>>;
}  // namespace

TEST(PositionPastille, LectureDuTexte) {
    struct Cas {
        const char* texte;
        P attendu;
    } cas[] = {
        {"120,40", std::pair{120, 40}},
        {" 120 , 40 ", std::pair{120, 40}},
        {"-1500,20", std::pair{-1500, 20}},
        {"+5,-0", std::pair{5, 0}},
        {"120;40", std::nullopt},
        {"120,", std::nullopt},
        {",40", std::nullopt},
        {"1e3,40", std::nullopt},
        {"2147483648,0", std::nullopt},
        {"-2147483648,0", std::pair{INT32_MIN, 0}},
        {"12,40,7", std::nullopt},  // the rest after the first comma must be one number
        {"", std::nullopt},
    };
    // Parsing allows spaces around each number and a leading sign, and rejects separators other
    // than a comma, missing parts, exponents, extra fields and values outside int32.
    for (const auto& c : cas) EXPECT_EQ(lire_position_pastille(c.texte), c.attendu) << c.texte;
    EXPECT_EQ(ecrire_position_pastille(-1500, 20), "-1500,20");
}

TEST(PositionPastille, PlaceInitiale) {
    const std::vector<ZoneMoniteur> un{ecran(0, 0, 1920, 1080, 1.5)};
    const std::vector<ZoneMoniteur> deux{ecran(0, 0, 1920, 1080), ecran(-1600, -200, 1600, 900)};
    struct Cas {
        const std::vector<ZoneMoniteur>* moniteurs;
        const char* enregistree;
        P attendu;
    } cas[] = {
        {&un, "", std::pair{585, 36}},  // centred at 150 %, 24 logical px down
        {&un, "120,40", std::pair{120, 40}},
        {&un, " 120 , 40 ", std::pair{120, 40}},
        {&un, "1915,40", std::pair{585, 36}},  // (1923, 48) lies off every monitor
        {&un, "-20,40", std::pair{-20, 40}},   // (-12, 48) is off, but ... see next
        {&deux, "-1500,20", std::pair{-1500, 20}},
        {&deux, "2147483647,0", std::pair{710, 24}},  // x + 8 must not overflow
        {&deux, "120;40", std::pair{710, 24}},
    };
    // (-12, 48) is on no monitor of `un`: default place.
    cas[4].attendu = std::pair{585, 36};
    // A saved place is kept only if the point 8 px right of and below it lies on a monitor;
    // otherwise the default is used.
    for (const auto& c : cas)
        EXPECT_EQ(position_initiale_pastille(*c.moniteurs, c.enregistree), c.attendu) << c.enregistree;
    EXPECT_EQ(position_initiale_pastille({ecran(100, 100, 800, 600)}, ""), std::nullopt) << "no monitor holds (0, 0)";
}

TEST(PositionPastille, RetourDansLaZoneDeTravail) {
    const std::vector<ZoneMoniteur> m{ecran(0, 0, 1920, 1080, 1.5)};
    // 1800 + 500 × 1.5 passes the right edge at 1920, so x becomes 1920 − 750; at width 194 it
    // becomes 1920 − 291.
    EXPECT_EQ(x_dans_zone_de_travail(m, 1800, 10, 500), 1920 - 750);
    EXPECT_EQ(x_dans_zone_de_travail(m, 1800, 10, 194), 1920 - 291);
    EXPECT_EQ(x_dans_zone_de_travail(m, 100, 10, 500), 100);
    EXPECT_EQ(x_dans_zone_de_travail(m, 5000, 10, 500), 5000) << "off every monitor: unchanged";
    const std::vector<ZoneMoniteur> etroit{ecran(0, 0, 300, 1080)};
    // On a 300 px monitor the 500 px pill cannot fit, so x stops at the work area's left edge, 0.
    EXPECT_EQ(x_dans_zone_de_travail(etroit, 10, 10, 500), 0) << "wider than the work area: left edge wins";
}

// Scaled widths are rounded half away from zero: 194 × 1.25 = 242.5 gives 243, and 194 × 1.75 =
// 339.5 gives 340.
TEST(PositionPastille, RetourDansLaZoneDeTravailSelonLEchelle) {
    // Work area from x = 100 to 2020; the pill sits far right.
    struct Cas {
        double echelle;
        double largeur;
        int32_t attendu;
    } cas[] = {
        {1.0, 500, 2020 - 500},  {1.0, 194, 2020 - 194},
        {1.25, 500, 2020 - 625}, {1.25, 194, 2020 - 243},  // 242.5: halves away from zero
        {1.5, 500, 2020 - 750},  {1.5, 194, 2020 - 291},
        {1.75, 500, 2020 - 875}, {1.75, 194, 2020 - 340},  // 339.5
    };
    for (const auto& c : cas) {
        // The monitor starts at x = 100, so its work area's right edge is 100 + 1920 = 2020.
        const std::vector<ZoneMoniteur> m{{100, 0, 1920, 1080, c.echelle, 100, 0, 1920, 1040}};
        EXPECT_EQ(x_dans_zone_de_travail(m, 2000, 500, c.largeur), c.attendu) << c.echelle << " " << c.largeur;
        EXPECT_EQ(x_dans_zone_de_travail(m, 150, 500, c.largeur), 150) << "already inside: unchanged";
    }
}
