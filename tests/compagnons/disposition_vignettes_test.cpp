/*
 * Checks disposer_vignettes, which places a column of thumbnail cards beside a badge rectangle,
 * within a work area and at a given scale. The result gives the column's position and size,
 * whether it sits above the badge, and how many of the n cards fit. The table covers several
 * scales, a side with no room, a tie, a screen edge and a badge outside the area. The last test
 * feeds extreme values and checks that the count stays between 1 and n.
 */
#include "compagnons/disposition_vignettes.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace pixomare;

namespace {

struct Cas {
    const char* nom;
    double echelle;
    RectanglePhysique travail, pastille;
    std::size_t n;
    Disposition attendue;
};

}  // namespace

TEST(DispositionVignettes, Exemples) {
    // The column height is (140 × count + 40) times the scale: five cards at 1.0 give 740 and
    // three at 1.5 give 690. The width is 216 times the scale.
    const Cas cas[] = {
        {"cinq sous la pastille", 1.0, {0, 0, 1920, 1040}, {700, 20, 500, 56}, 5, {700, 76, 216, 740, false, 5}},
        {"trois au-dessus, 1.5", 1.5, {0, 0, 2560, 1400}, {1000, 1300, 750, 84}, 3, {1000, 610, 324, 690, true, 3}},
        // 1.25: one card is (140 + 40) × 1.25 high.
        {"1.25", 1.25, {0, 0, 1920, 1080}, {100, 700, 500, 70}, 1, {100, 770, 270, 225, false, 1}},
        {"1.75", 1.75, {0, 0, 3840, 2160}, {100, 0, 875, 98}, 2, {100, 98, 378, 560, false, 2}},
        // No room either side: one card below, overflowing the work area.
        {"sans place", 1.0, {0, 0, 1920, 200}, {50, 100, 500, 56}, 4, {50, 156, 216, 180, false, 1}},
        // One card fits on each side: the tie keeps the stack below.
        {"autant de place", 1.0, {0, 0, 1920, 516}, {0, 230, 500, 56}, 3, {0, 286, 216, 180, false, 1}},
        {"bord droit", 1.0, {0, 0, 1920, 1040}, {1800, 20, 500, 56}, 1, {1704, 76, 216, 180, false, 1}},
        {"zone trop étroite", 1.0, {100, 0, 150, 1040}, {300, 20, 500, 56}, 1, {100, 76, 216, 180, false, 1}},
        {"pastille sous la zone", 1.0, {0, 0, 1920, 1040}, {0, 2000, 500, 56}, 2, {0, 1680, 216, 320, true, 2}},
    };
    for (const auto& c : cas) {
        // Placed above, the column ends at the badge's top: 1300 − 690 gives y 610. On the right
        // edge, x is pulled in to 1920 − 216 = 1704.
        const auto d = disposer_vignettes(c.pastille, c.travail, c.echelle, c.n);
        EXPECT_EQ(d.x, c.attendue.x) << c.nom;
        EXPECT_EQ(d.y, c.attendue.y) << c.nom;
        EXPECT_EQ(d.largeur, c.attendue.largeur) << c.nom;
        EXPECT_EQ(d.hauteur, c.attendue.hauteur) << c.nom;
        EXPECT_EQ(d.dessus, c.attendue.dessus) << c.nom;
        EXPECT_EQ(d.nombre, c.attendue.nombre) << c.nom;
    }
}

TEST(DispositionVignettes, ValeursExtremesSansDebordement) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double e : {0.0, -1.0, nan, 1e300}) {
        // Coordinates and sizes at the limits of their types are combined with zero, negative, NaN
        // and huge scales.
        const auto d = disposer_vignettes({INT32_MAX, INT32_MAX, UINT32_MAX, UINT32_MAX},
                                          {INT32_MIN, INT32_MIN, UINT32_MAX, UINT32_MAX}, e, 5);
        // Whatever the inputs, at least one card and at most the five asked for are placed.
        EXPECT_GE(d.nombre, 1u) << e;
        EXPECT_LE(d.nombre, 5u) << e;
    }
}
