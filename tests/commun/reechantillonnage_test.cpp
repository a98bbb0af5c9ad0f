/*
 * Checks the Catmull-Rom resize of RGBA images against exact expectations. A linear ramp built by
 * rampe must survive a doubling, and a hard edge must be clamped to 0..255. Degenerate sizes (1×1,
 * a heavy reduction, an empty source) must still give well-formed images. pixel() indexes the flat
 * buffer at 4 bytes per pixel, row-major.
 */
#include "commun/reechantillonnage.hpp"

#include <gtest/gtest.h>

using namespace pixomare;

namespace {

// Red rises by 10 per column and green by 10 per row, so a 20×12 ramp tops out at 190 and 110 and
// never wraps a byte; blue and alpha are constant.
ImageRgba rampe(uint32_t largeur, uint32_t hauteur) {
    // The 4ull factor makes the buffer size computed in 64 bits.
    ImageRgba im{largeur, hauteur, std::vector<uint8_t>(4ull * largeur * hauteur)};
    for (uint32_t y = 0; y < hauteur; ++y)
        for (uint32_t x = 0; x < largeur; ++x) {
            uint8_t* p = &im.pixels[4ull * (y * largeur + x)];
            p[0] = static_cast<uint8_t>(10 * x);
            p[1] = static_cast<uint8_t>(10 * y);
            p[2] = 77;
            p[3] = 200;
        }
    return im;
}

const uint8_t* pixel(const ImageRgba& im, uint32_t x, uint32_t y) { return &im.pixels[4ull * (y * im.largeur + x)]; }

}  // namespace

// The cubic reproduces linear gradients inside the image: any shift of the
// sampling grid or a wrong kernel shows at once.
TEST(Reechantillonnage, UnDoublementSuitLesRampesEtGardeLesCouleursUnies) {
    const ImageRgba source = rampe(20, 12);
    const ImageRgba double_ = redimensionner_catmull_rom(source, 40, 24);
    ASSERT_EQ(double_.largeur, 40u);
    ASSERT_EQ(double_.hauteur, 24u);
    ASSERT_EQ(double_.pixels.size(), double_.octets());
    // Only the inner band is checked, since near the borders the kernel reaches outside the source
    // and the result stops being linear. Example: x = 6 maps to sx = 2.75, so red is expected near
    // 27.5.
    for (uint32_t y = 6; y < 18; ++y)
        for (uint32_t x = 6; x < 34; ++x) {
            // Output pixel i samples the source at (i + 0.5) / 2 - 0.5.
            const double sx = (x + 0.5) / 2 - 0.5, sy = (y + 0.5) / 2 - 0.5;
            // The tolerance of 0.51 allows for rounding to the nearest byte.
            EXPECT_NEAR(pixel(double_, x, y)[0], 10 * sx, 0.51) << x << "," << y;
            EXPECT_NEAR(pixel(double_, x, y)[1], 10 * sy, 0.51) << x << "," << y;
        }
    // Constant channels must come out unchanged at every pixel, borders included.
    for (size_t i = 0; i < double_.pixels.size(); i += 4) {
        EXPECT_EQ(double_.pixels[i + 2], 77);
        EXPECT_EQ(double_.pixels[i + 3], 200);
    }
}

// A hard black-to-white edge overshoots with this kernel: the values must be
// clamped, not wrapped around.
TEST(Reechantillonnage, UnBordFrancEstBorneSansDebordement) {
    // Built with insert so that the buffer is exactly 8 × 4 bytes.
    ImageRgba source{8, 1, {}};
    for (uint32_t x = 0; x < 8; ++x) {
        const uint8_t v = x < 4 ? 0 : 255;
        source.pixels.insert(source.pixels.end(), {v, v, v, 255});
    }
    const ImageRgba double_ = redimensionner_catmull_rom(source, 16, 2);
    for (uint32_t x = 0; x < 16; ++x) {
        const uint8_t v = pixel(double_, x, 0)[0];
        // Output pixels 6..9 straddle the edge and are left unchecked; outside them any overshoot
        // must have been clamped to exactly 0 or 255.
        if (x < 6) {
            EXPECT_EQ(v, 0) << x;
        }
        if (x >= 10) {
            EXPECT_EQ(v, 255) << x;
        }
        // The source has a single row, so both output rows must match.
        EXPECT_EQ(pixel(double_, x, 1)[0], v);
    }
    // Across the edge the values still rise from pixel 7 to pixel 8.
    EXPECT_LT(pixel(double_, 7, 0)[0], pixel(double_, 8, 0)[0]);
}

TEST(Reechantillonnage, TaillesExtremes) {
    ImageRgba point{1, 1, {9, 8, 7, 6}};
    const ImageRgba double_ = redimensionner_catmull_rom(point, 2, 2);
    // One source pixel doubled gives four copies of it, alpha included.
    EXPECT_EQ(double_.pixels, (std::vector<uint8_t>{9, 8, 7, 6, 9, 8, 7, 6, 9, 8, 7, 6, 9, 8, 7, 6}));

    const ImageRgba reduite = redimensionner_catmull_rom(rampe(25, 25), 3, 1);
    EXPECT_EQ(reduite.largeur, 3u);
    EXPECT_EQ(reduite.hauteur, 1u);
    // Blue survives even a 25×25 to 3×1 reduction.
    EXPECT_EQ(pixel(reduite, 0, 0)[2], 77);

    // An empty source gives empty pixels even when a 4×4 size is asked for.
    EXPECT_TRUE(redimensionner_catmull_rom(ImageRgba{}, 4, 4).pixels.empty());
}
