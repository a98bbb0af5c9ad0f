/*
 * Checks bandes_arrondies, which cuts a width × height rectangle with rounded corners into
 * horizontal bands. lignes expands those bands into one column span per row so that whole rows can
 * be compared. The first test checks the shape of a 500 × 56 stadium with radius 28. The second
 * checks empty sizes and a zero, NaN or oversized radius.
 */
#include "hote/forme_fenetre.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pixomare;

namespace {
// The band's columns for each row, as [x, x + largeur).
std::vector<std::pair<int, int>> lignes(const std::vector<BandeForme>& bandes, int hauteur) {
    // Rows that no band covers stay {0, 0}. at() throws if a band reaches past hauteur, so the
    // test fails rather than writing out of range.
    std::vector<std::pair<int, int>> l(hauteur, {0, 0});
    for (const auto& b : bandes)
        for (int y = b.y; y < b.y + b.hauteur; ++y) l.at(y) = {b.x, b.x + b.largeur};
    return l;
}
}  // namespace

TEST(FormeFenetre, StadeDeLaPastille) {
    const auto l = lignes(bandes_arrondies(500, 56, 28), 56);
    for (int y = 0; y < 56; ++y) {
        EXPECT_EQ(l[y].first, 500 - l[y].second) << "symmetrical, row " << y;
        EXPECT_EQ(l[y], l[55 - y]) << "top and bottom alike, row " << y;
    }
    EXPECT_EQ(l[28], (std::pair{0, 500})) << "the middle row is whole";
    // Row 0's centre is 27.5 above the circles' centre: about 22 columns cut.
    EXPECT_EQ(l[0].first, static_cast<int>(std::ceil(28 - std::sqrt(28.0 * 28 - 27.5 * 27.5) - 0.5)));
    EXPECT_GT(l[0].first, 10) << "a click 10 px off the corner lands outside";
    // In the upper half, each row starts no further right than the row above it, so the cut
    // shrinks toward the middle row.
    for (int y = 1; y < 28; ++y) EXPECT_LE(l[y].first, l[y - 1].first) << y;
}

TEST(FormeFenetre, CasLimites) {
    EXPECT_TRUE(bandes_arrondies(0, 56, 28).empty());
    EXPECT_TRUE(bandes_arrondies(10, -1, 28).empty());
    const auto carre = bandes_arrondies(40, 20, 0);
    ASSERT_EQ(carre.size(), 1u);
    EXPECT_EQ(carre[0].largeur, 40);
    EXPECT_EQ(carre[0].hauteur, 20);
    EXPECT_EQ(bandes_arrondies(40, 20, std::numeric_limits<double>::quiet_NaN()).size(), 1u) << "NaN: no rounding";
    // With a height of 20, a radius of 1e9 must give the same rows as a radius of 10.
    EXPECT_EQ(lignes(bandes_arrondies(100, 20, 1e9), 20), lignes(bandes_arrondies(100, 20, 10), 20))
        << "the radius is at most half the shorter side";
}
