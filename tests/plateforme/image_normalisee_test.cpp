// The grey image handed to the recogniser: ink dark on white, whatever the
// colours of text and background.
#include "plateforme/tesseract/image_normalisee.hpp"

#include <gtest/gtest.h>

#include <array>

using namespace pixomare;

namespace {

using Couleur = std::array<uint8_t, 3>;

// A 60 x 40 image of `fond` crossed by a 2-pixel vertical stroke of `encre` at x = 30.
ImageRgba trait(Couleur fond, Couleur encre) {
    // 4 bytes per pixel make 9600 bytes, each of them overwritten below.
    ImageRgba i{60, 40, std::vector<uint8_t>(4 * 60 * 40)};
    for (uint32_t y = 0; y < 40; ++y)
        for (uint32_t x = 0; x < 60; ++x) {
            // The stroke covers x = 30 and 31 for y = 10 to 29: 2 × 20 pixels in the middle rows.
            const Couleur& c = (x == 30 || x == 31) && y >= 10 && y < 30 ? encre : fond;
            uint8_t* p = &i.pixels[4 * (y * 60 + x)];
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    return i;
}

}  // namespace

// For each colour pair, the stroke pixel (30, 20) must come out below 40. Two background pixels,
// (20, 20) beside the stroke and (5, 5) near the corner, must come out above 215. This holds
// whether the ink started darker or lighter than the background.
TEST(ImageNormalisee, LEncreDevientSombreEtLeFondBlancQuellesQueSoientLesCouleurs) {
    struct Cas {
        const char* nom;
        Couleur fond, encre;
    };
    const Cas cas[] = {
        {"noir sur blanc", {255, 255, 255}, {20, 20, 20}},
        {"blanc sur noir", {20, 20, 20}, {255, 255, 255}},
        {"blanc sur bleu", {26, 115, 217}, {255, 255, 255}},
        {"blanc sur orange", {242, 140, 26}, {255, 255, 255}},
        {"gris clair sur gris sombre", {51, 51, 56}, {217, 217, 217}},
        {"sombre sur gris moyen", {150, 150, 150}, {20, 20, 20}},
    };
    for (const auto& c : cas) {
        const auto g = normaliser_pour_lecture(trait(c.fond, c.encre));
        // The output is one grey byte per pixel, 2400 in all, indexed y * 60 + x; the stroke
        // sample is index 1230.
        ASSERT_EQ(g.pixels.size(), 60u * 40u);
        EXPECT_LT(g.pixels[20 * 60 + 30], 40) << c.nom;
        EXPECT_GT(g.pixels[20 * 60 + 20], 215) << c.nom;
        EXPECT_GT(g.pixels[5 * 60 + 5], 215) << c.nom;
    }
}

TEST(ImageNormalisee, UnAplatOuUnContrasteTropFaibleDevientBlanc) {
    for (const auto& encre : {Couleur{120, 120, 120}, Couleur{100, 100, 100}}) {
        // Ink at 120 on 100 is too weak a contrast, and 100 on 100 is a flat image; both must come
        // out all 255.
        const auto g = normaliser_pour_lecture(trait({100, 100, 100}, encre));
        for (uint8_t v : g.pixels) ASSERT_EQ(v, 255);
    }
    // Even a single opaque black pixel, with nothing to contrast with, becomes white.
    const auto un = normaliser_pour_lecture(ImageRgba{1, 1, {0, 0, 0, 255}});
    EXPECT_EQ(un.pixels, std::vector<uint8_t>{255});
}
