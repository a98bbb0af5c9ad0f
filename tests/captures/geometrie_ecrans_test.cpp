#include "captures/geometrie_ecrans.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace pixomare;

namespace {

// A primary monitor at the origin, a smaller one on its left at a negative
// position and a shorter one on its right: gaps below the side monitors.
const std::vector<Moniteur> TROIS = {
    {"GAUCHE", -1280, -200, 1280, 1024, 1.0, false},
    {"CENTRE", 0, 0, 1920, 1080, 1.0, true},
    {"DROITE", 1920, 0, 2880, 900, 1.5, false},
};

}  // namespace

TEST(GeometrieEcrans, MoniteurSousLePoint) {
    struct Cas {
        int32_t x, y;
        std::optional<size_t> attendu;
    };
    const std::vector<Cas> cas = {
        {0, 0, 1},
        {1919, 1079, 1},
        {1920, 0, 2},
        {-1, 0, 0},
        {-1280, -200, 0},
        {-1281, 0, 1},  // left of everything: primary
        {-5, 823, 0},
        {-5, 824, 1},
        {-5, 900, 1},  // gap under the left monitor
        {2000, 899, 2},
        {2000, 900, 1},  // gap under the right monitor
        {4799, 0, 2},
        {4800, 0, 1},
        {INT32_MAX, INT32_MAX, 1},
        {INT32_MIN, INT32_MIN, 1},
    };
    for (const auto& c : cas) EXPECT_EQ(moniteur_sous_point(TROIS, c.x, c.y), c.attendu) << c.x << ", " << c.y;
}

TEST(GeometrieEcrans, PrincipalQuandAucunNEstMarque) {
    auto sans_marque = TROIS;
    for (auto& m : sans_marque) m.principal = false;
    EXPECT_EQ(moniteur_principal(sans_marque), 1u);  // the one at the origin
    sans_marque.erase(sans_marque.begin() + 1);
    EXPECT_EQ(moniteur_principal(sans_marque), 0u);  // none at the origin: the first
    EXPECT_EQ(moniteur_principal({}), std::nullopt);
    EXPECT_EQ(moniteur_sous_point({}, 0, 0), std::nullopt);
}

TEST(GeometrieEcrans, MoniteurAuCoin) {
    EXPECT_EQ(moniteur_au_coin(TROIS, -1280, -200), 0u);
    EXPECT_EQ(moniteur_au_coin(TROIS, 0, 0), 1u);
    EXPECT_EQ(moniteur_au_coin(TROIS, 1920, 0), 2u);
    EXPECT_EQ(moniteur_au_coin(TROIS, 1919, 1079), std::nullopt);  // the pixel inside is in no monitor
    EXPECT_EQ(moniteur_au_coin(TROIS, INT32_MAX, INT32_MAX), std::nullopt);
    // A monitor reaching the end of the coordinate range does not overflow.
    const std::vector<Moniteur> bord = {{"BORD", INT32_MAX - 10, 0, UINT32_MAX, 10, 1.0, true}};
    EXPECT_EQ(moniteur_au_coin(bord, INT32_MAX - 10, 0), 0u);
    EXPECT_TRUE(moniteur_contient(bord[0], int64_t{INT32_MAX} + 100, 5));
}
