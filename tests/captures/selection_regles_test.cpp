// The selection overlay's pure rules: zone rounding and refusals, the BMP
// layout, the magnifier's bytes, the cursor nudge, the window filters and
// their clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "captures/selection/fenetres_selection.hpp"
#include "captures/selection/loupe.hpp"
#include "captures/selection/prise_zone.hpp"
#include "outils/images.hpp"

using namespace pixomare;

namespace {

uint32_t u32_a(const std::vector<uint8_t>& o, size_t i) {
    // Reads four bytes little-endian.
    return uint32_t{o[i]} | uint32_t{o[i + 1]} << 8 | uint32_t{o[i + 2]} << 16 | uint32_t{o[i + 3]} << 24;
}
int32_t i32_a(const Loupe& o, size_t i) {
    // The same read from a Loupe, as signed, so negative offsets read back.
    return static_cast<int32_t>(uint32_t{o[i]} | uint32_t{o[i + 1]} << 8 | uint32_t{o[i + 2]} << 16 |
                                uint32_t{o[i + 3]} << 24);
}

// A picture whose every pixel tells where it is.
ImageRgba reperee(uint32_t l, uint32_t h) {
    // Each pixel holds x, y, x xor y and 255, kept to their low 8 bits.
    ImageRgba i{l, h, std::vector<uint8_t>(4ull * l * h)};
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < l; ++x) {
            uint8_t* p = &i.pixels[4ull * (y * l + x)];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x ^ y);
            p[3] = 255;
        }
    return i;
}

}  // namespace

TEST(ZoneEnPixels, ArrondiDemisLoinDeZeroEtBornesAuMoniteur) {
    struct Cas {
        ZoneCss zone;
        double f;
        ZoneDansMoniteur attendu;
    };
    // 0.5 rounds away from zero to 1 and the far edge 1.5 to 2, giving width 1.
    const Cas cas[] = {
        // 10.3 x 1.5 = 15.45 -> 15; 11.3 x 1.5 = 16.95 -> 17; 1 x 1.5 = 1.5 -> 2.
        {{10.3, 0, 1, 1}, 1.5, {15, 0, 2, 2}},
        {{0.5, 0.5, 1, 1}, 1.0, {1, 1, 1, 1}},
        // Past the right and bottom edges: cut there.
        {{1900, 1070, 500, 500}, 1.0, {1900, 1070, 20, 10}},
        // Starting left of the monitor: held at 0.
        {{-50, -50, 100, 100}, 1.0, {0, 0, 50, 50}},
        {{100, 100, 200, 100}, 2.0, {200, 200, 400, 200}},
        // A zone beyond every bound saturates onto the monitor's edges.
        {{-1e300, -1e300, 2e300, 2e300}, 1.0, {0, 0, 1920, 1080}},
    };
    for (const auto& c : cas) {
        // The monitor is 1920 x 1080 in every case.
        auto r = zone_en_pixels(c.zone, c.f, 1920, 1080);
        ASSERT_TRUE(r) << c.zone.x << " " << r.error();
        EXPECT_EQ(*r, c.attendu) << c.zone.x << ", " << c.zone.y << " f " << c.f;
    }
}

TEST(ZoneEnPixels, FacteursEtZonesRefuses) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Zero, negative, NaN and infinite factors all give an empty zone.
    for (double f : {0.0, -1.0, nan, inf, -inf})
        EXPECT_EQ(zone_en_pixels({10, 10, 100, 100}, f, 1920, 1080).error(), ZONE_VIDE) << f;
    const ZoneCss vides[] = {
        {-200, 10, 200, 10},    // wholly left of the monitor
        {10, 10, 0, 10},        // no width
        {10, 10, 0.2, 10},      // rounds to nothing
        {2000, 10, 50, 50},     // wholly right
        {10, 10, 10, -5},       // negative height
        {nan, 0, 10, 10},       // NaN edge becomes 0, its other edge too
        {1e300, 0, 1e300, 10},  // both edges past the right
    };
    for (const auto& z : vides)
        EXPECT_EQ(zone_en_pixels(z, 1.0, 1920, 1080).error(), ZONE_VIDE) << z.x << " " << z.largeur;
}

TEST(EncoderBmp, EnTeteRemplissageEtLignesDeBasEnHaut) {
    struct Cas {
        uint32_t largeur, hauteur, pas;
    };
    // The stride is 3 x width rounded up to 4: 1 gives 3 then 4, 2 gives 6 then 8, 4 gives 12, 3
    // gives 9 then 12.
    for (const Cas c : {Cas{1, 1, 4}, Cas{2, 3, 8}, Cas{4, 2, 12}, Cas{3, 1, 12}}) {
        const ImageRgba image = reperee(c.largeur, c.hauteur);
        const auto o = encoder_bmp(image);
        ASSERT_EQ(o.size(), 54u + c.pas * c.hauteur) << c.largeur;
        EXPECT_EQ(o[0], 'B');
        EXPECT_EQ(o[1], 'M');
        // The file size field at offset 2 equals the output's length.
        EXPECT_EQ(u32_a(o, 2), o.size());
        EXPECT_EQ(u32_a(o, 6), 0u);
        // Pixel data starts at 54, after the 40-byte info header.
        EXPECT_EQ(u32_a(o, 10), 54u);
        EXPECT_EQ(u32_a(o, 14), 40u);
        EXPECT_EQ(u32_a(o, 18), c.largeur);
        // A positive height means rows stored bottom first.
        EXPECT_EQ(u32_a(o, 22), c.hauteur);
        EXPECT_EQ(o[26] | o[27] << 8, 1);
        // One plane, 24 bits a pixel, no compression.
        EXPECT_EQ(o[28] | o[29] << 8, 24);
        EXPECT_EQ(u32_a(o, 30), 0u);
        // The image size field is stride x height.
        EXPECT_EQ(u32_a(o, 34), c.pas * c.hauteur);
        // The remaining header bytes are zero.
        for (size_t i = 38; i < 54; ++i) EXPECT_EQ(o[i], 0) << i;
        for (uint32_t ligne = 0; ligne < c.hauteur; ++ligne) {
            const uint32_t y = c.hauteur - 1 - ligne;  // bottom row first
            for (uint32_t x = 0; x < c.largeur; ++x) {
                const size_t p = 54 + size_t{ligne} * c.pas + 3 * x;
                const uint8_t* s = &image.pixels[4 * (y * c.largeur + x)];
                // Pixels go out as blue, green, red, with alpha dropped.
                EXPECT_EQ(o[p], s[2]);
                EXPECT_EQ(o[p + 1], s[1]);
                EXPECT_EQ(o[p + 2], s[0]);
            }
            // Padding bytes at the end of each row are zero.
            for (uint32_t k = 3 * c.largeur; k < c.pas; ++k) EXPECT_EQ(o[54 + size_t{ligne} * c.pas + k], 0);
        }
    }
}

TEST(DecouperImage, TenueDansLImage) {
    const ImageRgba image = reperee(20, 10);
    // The 10 x 10 crop at (15, 8) is cut to the 5 x 2 left inside 20 x 10; its first pixel reads x
    // 15, y 8.
    const ImageRgba a = decouper_image(image, {15, 8, 10, 10});
    EXPECT_EQ(a.largeur, 5u);
    EXPECT_EQ(a.hauteur, 2u);
    EXPECT_EQ(a.pixels[0], 15);
    EXPECT_EQ(a.pixels[1], 8);
    // A crop wholly outside gives an empty image.
    const ImageRgba b = decouper_image(image, {30, 30, 5, 5});
    EXPECT_EQ(b.largeur, 0u);
    EXPECT_TRUE(b.pixels.empty());
}

TEST(ComposerLoupe, CoinsEtBordsDuMoniteur) {
    const uint32_t mw = 100, mh = 60;
    const ImageRgba m = reperee(mw, mh);
    struct Cas {
        int32_t dx, dy;
    };
    // The four corners, the middle, and a point one pixel from two edges.
    for (const Cas c : {Cas{0, 0}, Cas{99, 0}, Cas{0, 59}, Cas{99, 59}, Cas{50, 30}, Cas{1, 58}}) {
        const Loupe o = composer_loupe(m, c.dx, c.dy);
        ASSERT_EQ(o.size(), 908u);
        // The header holds the cursor's offset in the monitor.
        EXPECT_EQ(i32_a(o, 0), c.dx);
        EXPECT_EQ(i32_a(o, 4), c.dy);
        // The cursor's own pixel.
        EXPECT_EQ(o[456], static_cast<uint8_t>(c.dx));
        EXPECT_EQ(o[457], static_cast<uint8_t>(c.dy));
        EXPECT_EQ(o[459], 255);
        for (int r = 0; r < 15; ++r)
            for (int col = 0; col < 15; ++col) {
                // Cell (col, r) shows monitor pixel (dx - 7 + col, dy - 7 + r).
                const int64_t x = int64_t{c.dx} - 7 + col, y = int64_t{c.dy} - 7 + r;
                const size_t i = 8 + (static_cast<size_t>(r) * 15 + col) * 4;
                // Cells outside the monitor are zero in all four bytes.
                if (x < 0 || y < 0 || x >= mw || y >= mh) {
                    EXPECT_EQ(o[i] | o[i + 1] | o[i + 2] | o[i + 3], 0)
                        << c.dx << "," << c.dy << " cell " << col << "," << r;
                } else {
                    EXPECT_EQ(o[i], static_cast<uint8_t>(x));
                    EXPECT_EQ(o[i + 1], static_cast<uint8_t>(y));
                    EXPECT_EQ(o[i + 3], 255);
                }
            }
    }
}

TEST(CibleCurseur, TenueSurUnPixelDuMoniteurSansDebordement) {
    // The extreme cases check that sums cannot overflow 32 bits.
    constexpr int32_t MIN = std::numeric_limits<int32_t>::min(), MAX = std::numeric_limits<int32_t>::max();
    struct Cas {
        int32_t cx, cy, dx, dy;
        PointBureau attendu;
    };
    // Monitor at (-1920, 0), 1920 x 1080.
    const Cas cas[] = {
        {-1917, 500, -10, 0, {-1920, 500}}, {-100, 1075, 0, 10, {-100, 1079}},
        {-100, 500, 1, -1, {-99, 499}},     {300, 500, 0, 0, {-1, 500}},  // on another monitor: the nearest edge
        {MAX, MAX, MAX, MAX, {-1, 1079}},   {MIN, MIN, MIN, MIN, {-1920, 0}},
        {MAX, MIN, MIN, MAX, {-1, 0}},  // sums of -1 each, in 64 bits
    };
    // The result is held on the last column x = -1 and last row y = 1079.
    for (const auto& c : cas)
        EXPECT_EQ(cible_curseur(c.cx, c.cy, c.dx, c.dy, -1920, 0, 1920, 1080), c.attendu) << c.cx << "," << c.dx;
}

TEST(FenetresSurMoniteur, FiltresEtDecoupage) {
    // Other fields keep their defaults: visible, normal, not minimized.
    auto f = [](uint64_t id, const char* titre, int32_t x, int32_t y, uint32_t l, uint32_t h) {
        FenetreBureau b;
        b.id = id;
        b.titre = titre;
        b.x = x, b.y = y, b.largeur = l, b.hauteur = h;
        return b;
    };
    std::vector<FenetreBureau> bureau;
    // The id is wider than 32 bits; the listed id is 0x11.
    bureau.push_back(f(0x1'0000'0011, "À cheval", 1800, 100, 400, 300));  // straddles the right edge
    bureau.push_back(f(2, "Autre écran", 2000, 0, 300, 300));             // off the monitor
    auto minimisee = f(3, "Minimisée", 10, 10, 100, 100);
    minimisee.minimisee = true;
    bureau.push_back(minimisee);
    auto ailleurs = f(4, "Autre bureau", 10, 10, 100, 100);
    ailleurs.autre_bureau = true;
    bureau.push_back(ailleurs);
    auto notre = f(5, "Pixomare", 10, 10, 100, 100);
    notre.du_programme = true;
    bureau.push_back(notre);
    auto outil_sans_titre = f(6, "", 10, 10, 100, 100);
    outil_sans_titre.genre = GenreFenetre::outil;
    bureau.push_back(outil_sans_titre);
    auto outil = f(7, "Palette", 10, 10, 50, 50);
    outil.genre = GenreFenetre::outil;
    bureau.push_back(outil);
    auto dock = f(8, "", 0, 1040, 1920, 40);
    dock.genre = GenreFenetre::dock;
    bureau.push_back(dock);
    auto fond = f(9, "Bureau", 0, 0, 1920, 1080);
    fond.genre = GenreFenetre::bureau;
    bureau.push_back(fond);
    auto cachee = f(10, "Cachée", 10, 10, 100, 100);
    cachee.visible = false;
    bureau.push_back(cachee);
    bureau.push_back(f(11, "Vide", 10, 10, 0, 100));
    bureau.push_back(f(12, "Au-dessus et à gauche", -50, -20, 100, 100));
    bureau.push_back(f(13, "Extrême", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(),
                       std::numeric_limits<uint32_t>::max(), std::numeric_limits<uint32_t>::max()));

    const auto liste = fenetres_sur_moniteur(bureau, 0, 0, 1920, 1080);
    std::vector<std::string> titres;
    for (const auto& l : liste) titres.push_back(l.titre);
    // Input order is kept; the untitled tool is dropped but the untitled dock stays.
    EXPECT_EQ(titres, (std::vector<std::string>{"À cheval", "Palette", "", "Au-dessus et à gauche", "Extrême"}));
    ASSERT_EQ(liste.size(), 5u);
    EXPECT_EQ(liste[0].bureau_x, 1800);
    EXPECT_EQ(liste[0].x, 1800u);
    // 1800 + 400 = 2200 is cut at 1920, leaving 120.
    EXPECT_EQ(liste[0].largeur, 120u);
    EXPECT_EQ(liste[0].hauteur, 300u);
    EXPECT_EQ(liste[0].id, 0x11u);
    // Held at (0, 0), the window at (-50, -20) keeps 50 x 80.
    EXPECT_EQ(liste[3].bureau_x, 0);
    EXPECT_EQ(liste[3].bureau_y, 0);
    EXPECT_EQ(liste[3].largeur, 50u);
    EXPECT_EQ(liste[3].hauteur, 80u);
    // Its right edge, INT32_MIN + UINT32_MAX, only fits in 64 bits.
    EXPECT_EQ(liste[4].largeur, 1920u);
    EXPECT_EQ(liste[4].hauteur, 1080u);

    // A monitor at negative coordinates: positions relative to it.
    const auto gauche =
        fenetres_sur_moniteur(std::vector<FenetreBureau>{f(20, "G", -1000, 50, 200, 100)}, -1920, 0, 1920, 1080);
    ASSERT_EQ(gauche.size(), 1u);
    EXPECT_EQ(gauche[0].bureau_x, -1000);
    EXPECT_EQ(gauche[0].x, 920u);
    EXPECT_EQ(gauche[0].y, 50u);
}
