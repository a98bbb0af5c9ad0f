#include "captures/rendu_fond.hpp"

#include <gtest/gtest.h>

#include "outils/images.hpp"

using namespace pixomare;

namespace {

const uint8_t* px(const ImageRgba& i, uint32_t x, uint32_t y) {
    return &i.pixels[4ull * (static_cast<uint64_t>(y) * i.largeur + x)];
}

std::vector<uint8_t> rgba(const ImageRgba& i, uint32_t x, uint32_t y) {
    const uint8_t* p = px(i, x, y);
    return {p[0], p[1], p[2], p[3]};
}

Fond fond(const char* c1, const char* c2, uint32_t marge, uint32_t arrondi, bool ombre) {
    return Fond{{c1, c2}, marge, arrondi, ombre};
}

}  // namespace

TEST(RenduFond, CouleurHex) {
    EXPECT_EQ(lire_couleur_hex("#1a2B3c"), (std::array<float, 3>{26, 43, 60}));
    EXPECT_EQ(lire_couleur_hex("#zz00ff"), (std::array<float, 3>{0, 0, 255}));
}

TEST(RenduFond, SansFondOuSansMargeNiArrondi) {
    const ImageRgba image = test::image_motif(7, 5);
    EXPECT_EQ(rendre_fond(image, std::nullopt)->pixels, image.pixels);
    // An opaque image covers the canvas exactly.
    const ImageRgba opaque = test::image_unie(7, 5, 9, 8, 7);
    auto r = rendre_fond(opaque, fond("#000000", "#ffffff", 0, 0, true));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->largeur, 7u);
    EXPECT_EQ(r->pixels, opaque.pixels);
}

TEST(RenduFond, DegradeSurImageTransparente) {
    auto r = rendre_fond(test::image_unie(3, 3, 0, 0, 0, 0), fond("#000000", "#FFFFFF", 0, 0, false));
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->largeur, 3u);
    EXPECT_EQ(rgba(*r, 0, 0), (std::vector<uint8_t>{0, 0, 0, 255}));
    EXPECT_EQ(rgba(*r, 2, 2), (std::vector<uint8_t>{255, 255, 255, 255}));
    // t = 0.5 on the anti-diagonal: 127.5 rounds up.
    for (auto [x, y] : {std::pair{1u, 1u}, {2u, 0u}, {0u, 2u}})
        EXPECT_EQ(rgba(*r, x, y), (std::vector<uint8_t>{128, 128, 128, 255}));
    EXPECT_EQ(rgba(*r, 1, 0), (std::vector<uint8_t>{64, 64, 64, 255}));  // 63.75
}

TEST(RenduFond, UnPixel) {
    // marge 25 on 1 x 1: 0.25 rounds to no margin; D is 1.
    auto r = rendre_fond(test::image_unie(1, 1, 0, 0, 0, 0), fond("#102030", "#ffffff", 25, 10, true));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->largeur, 1u);
    EXPECT_EQ(r->hauteur, 1u);
    EXPECT_EQ(rgba(*r, 0, 0), (std::vector<uint8_t>{16, 32, 48, 255}));
}

TEST(RenduFond, MargeOmbreDecaleeVersLeBas) {
    // 400 x 300 with marge 25: m = 100, canvas 600 x 500; the shadow's
    // rectangle is rows 125 to 424 and columns 100 to 499. On a plain
    // canvas its darkening is symmetric about that rectangle's centre.
    auto r = rendre_fond(test::image_unie(400, 300, 255, 0, 0), fond("#808080", "#808080", 25, 0, true));
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->largeur, 600u);
    ASSERT_EQ(r->hauteur, 500u);
    EXPECT_EQ(rgba(*r, 100, 100), (std::vector<uint8_t>{255, 0, 0, 255}));  // the image, at (m, m)
    EXPECT_EQ(rgba(*r, 99, 100)[1], rgba(*r, 99, 100)[0]);                  // canvas grey beside it
    bool decale = false;
    for (uint32_t k = 0; k <= 100; ++k) {
        EXPECT_EQ(rgba(*r, 50, 275 + k), rgba(*r, 50, 274 - k)) << k;
        decale |= rgba(*r, 50, 250 + k) != rgba(*r, 50, 249 - k);
    }
    EXPECT_TRUE(decale);
    for (uint32_t k = 0; k < 100; ++k) EXPECT_EQ(rgba(*r, 299 - 200 - k, 460), rgba(*r, 300 + 200 + k, 460)) << k;
    // Darker under the image than above it, and never below 55 %.
    EXPECT_LT(px(*r, 300, 440)[0], px(*r, 300, 60)[0]);
    EXPECT_GE(px(*r, 300, 440)[0], 70);

    // Without a shadow the margin is the plain gradient.
    auto sans = rendre_fond(test::image_unie(400, 300, 255, 0, 0), fond("#808080", "#808080", 25, 0, false));
    EXPECT_EQ(rgba(*sans, 300, 440), (std::vector<uint8_t>{128, 128, 128, 255}));
}

TEST(RenduFond, CoinsArrondisSansMarge) {
    // r = 10, no shadow since there is no margin: the gradient shows only
    // outside the rounded edge.
    auto r = rendre_fond(test::image_unie(200, 100, 10, 20, 30), fond("#ff0000", "#0000ff", 0, 10, true));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->largeur, 200u);
    EXPECT_EQ(rgba(*r, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(rgba(*r, 199, 99), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(rgba(*r, 100, 50), (std::vector<uint8_t>{10, 20, 30, 255}));
    EXPECT_EQ(rgba(*r, 0, 50), (std::vector<uint8_t>{10, 20, 30, 255}));
    // Along the arc the two mix.
    const uint8_t* bord = px(*r, 1, 5);  // coverage 0.88
    EXPECT_GT(bord[0], 10);
    EXPECT_LT(bord[0], 255);
    EXPECT_EQ(bord[3], 255);
}

TEST(RenduFond, PixelMiTransparent) {
    auto r = rendre_fond(test::image_unie(1, 1, 255, 255, 255, 128), fond("#000000", "#000000", 0, 0, false));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(rgba(*r, 0, 0), (std::vector<uint8_t>{128, 128, 128, 255}));
}

TEST(RenduFond, FlouATroisBoites) {
    // sigma 1: boxes of 1, 1 and 3, so one 3 x 3 mean: 255 / 3 = 85, then
    // 85 / 3 = 28.3.
    std::vector<uint8_t> plan(11 * 11, 0);
    plan[5 * 11 + 5] = 255;
    ASSERT_TRUE(flouter_masque(plan, 11, 11, 1.0));
    for (uint32_t y = 0; y < 11; ++y)
        for (uint32_t x = 0; x < 11; ++x) {
            const bool dedans = x >= 4 && x <= 6 && y >= 4 && y <= 6;
            EXPECT_EQ(plan[y * 11 + x], dedans ? 28 : 0) << x << "," << y;
        }
    // Edges repeat their sample: a plain plane stays plain, even when the
    // boxes are wider than the plane.
    std::vector<uint8_t> uni(3 * 2, 77);
    ASSERT_TRUE(flouter_masque(uni, 3, 2, 10.0));
    EXPECT_EQ(uni, std::vector<uint8_t>(6, 77));
}
