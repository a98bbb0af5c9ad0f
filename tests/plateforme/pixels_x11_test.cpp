/*
 * Tests conversion of raw X server image bytes into RGBA rows: layouts described by bits per
 * pixel, byte order and three channel masks, row padding, layouts that must be refused, and
 * reading the display scale from Xft resource text. Each conversion case builds an ImageServeur
 * and compares the pixels from convertir_en_rgba byte for byte, with alpha always expected at 255.
 */
#include "plateforme/x11/pixels_x11.hpp"

#include <gtest/gtest.h>

#include "plateforme/x11/ressources_x11.hpp"

using namespace pixomare;

TEST(PixelsX11, FormatsCourantsVersRgba) {
    // One row of two pixels: pure red then a mixed colour, in each layout.
    struct Cas {
        const char* nom;
        std::vector<uint8_t> octets;
        int bpp;
        bool poids_fort;
        uint32_t r, v, b;
        std::vector<uint8_t> attendu;
    };
    // In the BGRX case the second pixel's bytes 30, 20, 10, 99 read low byte first give red 10,
    // green 20 and blue 30 under the masks, with 99 ignored. In the 5-6-5 cases the channels are
    // scaled to 8 bits with rounding: 1 * 255 / 31 ≈ 8.2 gives 8 and 16 * 255 / 31 ≈ 131.6 gives
    // 132.
    const std::vector<Cas> cas = {
        {"32 bits BGRX",
         {0, 0, 255, 0, 30, 20, 10, 99},
         32,
         false,
         0xff0000,
         0xff00,
         0xff,
         {255, 0, 0, 255, 10, 20, 30, 255}},
        {"32 bits XRGB poids fort",
         {0, 255, 0, 0, 99, 10, 20, 30},
         32,
         true,
         0xff0000,
         0xff00,
         0xff,
         {255, 0, 0, 255, 10, 20, 30, 255}},
        {"32 bits RGBX (masques inversés)",
         {255, 0, 0, 0, 10, 20, 30, 0},
         32,
         false,
         0xff,
         0xff00,
         0xff0000,
         {255, 0, 0, 255, 10, 20, 30, 255}},
        {"24 bits BGR", {0, 0, 255, 30, 20, 10}, 24, false, 0xff0000, 0xff00, 0xff, {255, 0, 0, 255, 10, 20, 30, 255}},
        // 5-6-5: full red; then r=1/31, g=63/63, b=16/31.
        {"16 bits 565", {0x00, 0xf8, 0xf0, 0x0f}, 16, false, 0xf800, 0x7e0, 0x1f, {255, 0, 0, 255, 8, 255, 132, 255}},
        {"16 bits 565 poids fort",
         {0xf8, 0x00, 0x0f, 0xf0},
         16,
         true,
         0xf800,
         0x7e0,
         0x1f,
         {255, 0, 0, 255, 8, 255, 132, 255}},
    };
    for (const auto& c : cas) {
        // Two pixels by one row, with the row length in bytes taken as the whole buffer, so no
        // case has padding.
        ImageServeur s{c.octets.data(), 2, 1, c.octets.size(), c.bpp, c.poids_fort, c.r, c.v, c.b};
        auto image = convertir_en_rgba(s);
        ASSERT_TRUE(image) << c.nom << " : " << image.error();
        EXPECT_EQ(image->pixels, c.attendu) << c.nom;
    }
}

TEST(PixelsX11, RembourrageDeLignesIgnore) {
    // Rows padded to 12 bytes for 2 pixels: the padding must not shift row 2.
    std::vector<uint8_t> o = {1, 2, 3, 0, 4,  5,  6,  0, 0xEE, 0xEE, 0xEE, 0xEE,
                              7, 8, 9, 0, 10, 11, 12, 0, 0xEE, 0xEE, 0xEE, 0xEE};
    // With 12 bytes per row and 4 bytes per pixel, each row ends in 4 padding bytes, so row 2 must
    // start at byte 12 rather than 8. Read low byte first, the pixel 1, 2, 3 gives red 3, green 2,
    // blue 1.
    auto image = convertir_en_rgba({o.data(), 2, 2, 12, 32, false, 0xff0000, 0xff00, 0xff});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels, (std::vector<uint8_t>{3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 12, 11, 10, 255}));
}

TEST(PixelsX11, DispositionsRefusees) {
    std::vector<uint8_t> o(64);
    // Four pixels of 4 bytes need 16 bytes per row, but only 8 are given.
    EXPECT_FALSE(
        convertir_en_rgba({o.data(), 4, 1, 8, 32, false, 0xff0000, 0xff00, 0xff}));  // row shorter than the width
    EXPECT_FALSE(convertir_en_rgba({o.data(), 2, 1, 8, 12, false, 0xff0000, 0xff00, 0xff}));  // odd depth
    EXPECT_FALSE(convertir_en_rgba({o.data(), 2, 1, 8, 32, false, 0, 0xff00, 0xff}));         // no red
    // The same valid layout is refused when the data pointer is null.
    EXPECT_FALSE(convertir_en_rgba({nullptr, 2, 1, 8, 32, false, 0xff0000, 0xff00, 0xff}));
}

// The scale is Xft.dpi divided by 96: 144 gives 1.5, 192 gives 2 and 120 gives 1.25. Spaces around
// the name, a space before the colon and a carriage return are tolerated. Zero, negative,
// non-finite, overflowing or suffixed values, other names and empty text all fall back to 1.
TEST(RessourcesX11, EchelleDeXftDpi) {
    const std::vector<std::pair<std::string, double>> cas = {
        {"", 1.0},
        {"Xft.dpi:\t144\n", 1.5},
        {"Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 2.0},
        {"Xft.dpi: 120", 1.25},  // no final line break
        {"  Xft.dpi :\t96\r\n", 1.0},
        {"Xft.dpi:\t0\n", 1.0},
        {"Xft.dpi:\t-96\n", 1.0},
        {"Xft.dpi:\tnan\n", 1.0},
        {"Xft.dpi:\tinf\n", 1.0},
        {"Xft.dpi:\t144px\n", 1.0},
        {"Xft.dpix:\t144\n*dpi:\t144\n", 1.0},   // other names are not Xft.dpi
        {"Xft.dpi:\t144\nXft.dpi:\t96\n", 1.0},  // the last entry wins
        {"Xft.dpi:\t1e400\n", 1.0},
    };
    for (const auto& [texte, attendu] : cas) EXPECT_DOUBLE_EQ(echelle_depuis_ressources(texte), attendu) << texte;
}
