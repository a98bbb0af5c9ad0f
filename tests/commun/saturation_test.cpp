/*
 * Checks the saturating conversions. sature_arrondi rounds half away from zero, clamps to the
 * target type and maps NaN to 0, and sature_tronque truncates toward zero. sature clamps integers,
 * while borne and ajoute_sature clamp to bounds and stop additions at the type limits.
 */
#include "commun/saturation.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace pixomare;

TEST(Saturation, ArrondiDouble) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Cas {
        double v;
        int32_t attendu;
    } cas[] = {
        {0.0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {2.5, 3},
        {-2.5, -3},
        {2.4999, 2},
        {inf, std::numeric_limits<int32_t>::max()},
        {-inf, std::numeric_limits<int32_t>::min()},
        {3e9, std::numeric_limits<int32_t>::max()},
        {-3e9, std::numeric_limits<int32_t>::min()},
        {2147483647.4, 2147483647},
    };
    // 2147483647.4 must round to exactly the int32 maximum, the case just inside the range.
    for (const auto& c : cas) EXPECT_EQ(sature_arrondi<int32_t>(c.v), c.attendu) << c.v;
}

TEST(Saturation, SoixanteQuatreBitsEtNonSignes) {
    EXPECT_EQ(sature_arrondi<int64_t>(1e300), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(sature_arrondi<int64_t>(-1e300), std::numeric_limits<int64_t>::min());
    // Negative values saturate to 0 for unsigned targets.
    EXPECT_EQ(sature_arrondi<uint32_t>(-5.0), 0u);
    EXPECT_EQ(sature_arrondi<uint8_t>(255.6), 255);
    // Truncation goes toward zero: -1.9 gives -1, not -2.
    EXPECT_EQ(sature_tronque<int32_t>(-1.9), -1);
    EXPECT_EQ(sature_tronque<int32_t>(585.9), 585);
}

TEST(Saturation, EntiersEtBornes) {
    EXPECT_EQ((sature<int32_t>(int64_t{1} << 40)), std::numeric_limits<int32_t>::max());
    EXPECT_EQ((sature<uint32_t>(int64_t{-1})), 0u);
    EXPECT_EQ(borne(5, 10, 2), 2);  // crossed bounds: no UB, upper wins
    EXPECT_EQ(borne(5, 0, 10), 5);
    // Additions stop at the limits instead of wrapping.
    EXPECT_EQ(ajoute_sature(std::numeric_limits<int64_t>::max(), 1), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(ajoute_sature(std::numeric_limits<int64_t>::min(), -1), std::numeric_limits<int64_t>::min());
}
