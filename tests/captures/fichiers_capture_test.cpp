/*
 * Checks the file layer beneath captures. It covers naming a capture file from its local time,
 * sizing and averaging thumbnails, and writing PNGs and reading them back. It also covers
 * exclusive file creation, writing a rendered image together with its thumbnail, and erasing every
 * file derived from a capture. PNG output is inspected at the byte level: the chunk list, the
 * header fields, and the filter byte of each row after inflating with zlib.
 */
#include "captures/fichiers_capture.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <ctime>
#include <fstream>

#include "captures/capture.hpp"
#include "captures/vignette.hpp"
#include "outils/dossier_temp.hpp"
#include "outils/images.hpp"

using namespace pixomare;

namespace {

// Builds a time point from local calendar fields. tm_isdst = -1 lets mktime decide daylight saving
// itself, and the milliseconds are added after the conversion because tm has no field for them.
Horloge::time_point local(int a, int mo, int j, int h, int mi, int s, int ms) {
    std::tm tm{};
    tm.tm_year = a - 1900, tm.tm_mon = mo - 1, tm.tm_mday = j, tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = s;
    tm.tm_isdst = -1;
    return Horloge::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(ms);
}

// The filter byte of every row of an RGBA PNG, from its single IDAT chunk.
std::vector<uint8_t> filtres(const std::vector<uint8_t>& png, uint32_t largeur, uint32_t hauteur) {
    // Chunks start after the 8-byte signature. Each is a 4-byte big-endian length, a 4-byte type,
    // the data and a 4-byte CRC, hence the step of 12 + n. The data of every IDAT is appended in
    // order.
    size_t i = 8;
    std::vector<uint8_t> z;
    while (i + 12 <= png.size()) {
        const uint32_t n =
            (uint32_t(png[i]) << 24) | (uint32_t(png[i + 1]) << 16) | (uint32_t(png[i + 2]) << 8) | png[i + 3];
        if (std::string(reinterpret_cast<const char*>(&png[i + 4]), 4) == "IDAT")
            z.insert(z.end(), &png[i + 8], &png[i + 8] + n);
        i += 12ull + n;
    }
    // Each inflated row is one filter byte followed by 4 bytes per pixel, so 301 x 97 needs 97 *
    // 1205 = 116885 bytes. A failed inflate returns an empty list.
    std::vector<uint8_t> brut(static_cast<size_t>(hauteur) * (4ull * largeur + 1));
    uLongf taille = brut.size();
    if (uncompress(brut.data(), &taille, z.data(), z.size()) != Z_OK) return {};
    std::vector<uint8_t> f;
    // The filter byte heads each row, at offset y * (4 * largeur + 1).
    for (uint32_t y = 0; y < hauteur; ++y) f.push_back(brut[y * (4ull * largeur + 1)]);
    return f;
}

}  // namespace

TEST(FichiersCapture, NomDuFichier) {
    // Files go into a year-month folder and are named date, time and milliseconds, with the
    // milliseconds padded to three digits: 6 becomes 006.
    EXPECT_EQ(nom_fichier_capture(local(2026, 12, 14, 20, 15, 30, 123)), "2026-12/20261214-201530-123.png");
    EXPECT_EQ(nom_fichier_capture(local(2025, 1, 2, 3, 4, 5, 6)), "2025-01/20250102-030405-006.png");
}

TEST(FichiersCapture, TailleDeLaVignette) {
    // The longer side is brought to 360 and the other is scaled in proportion and rounded: 1920 x
    // 1080 gives 1080 * 360 / 1920 = 202.5, hence 203. Images within 360 keep their size, and a
    // scaled side never drops below 1, as the 10000 x 1 and 4294967295-wide cases show.
    struct Cas {
        uint32_t l, h, vl, vh;
    } cas[] = {{1920, 1080, 360, 203}, {360, 360, 360, 360}, {361, 361, 360, 360}, {10000, 1, 360, 1},
               {1, 10000, 1, 360},     {200, 100, 200, 100}, {1, 1, 1, 1},         {4294967295u, 2, 360, 1}};
    for (const auto& c : cas) {
        EXPECT_EQ(taille_vignette(c.l, c.h), std::make_pair(c.vl, c.vh)) << c.l << " x " << c.h;
    }
}

TEST(FichiersCapture, ReductionParMoyenneDeSurface) {
    // Two source pixels per thumbnail pixel, red 0 and 255: the mean 127.5
    // rounds up.
    ImageRgba deux = test::image_unie(720, 2, 0, 10, 20, 255);
    // Odd columns get red 255, so each 2 x 2 block of the 720 x 2 image holds two 0s and two 255s.
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 1; x < 720; x += 2) deux.pixels[4 * (y * 720 + x)] = 255;
    auto r = reduire_vignette(deux);
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->largeur, 360u);
    ASSERT_EQ(r->hauteur, 1u);
    for (uint32_t x = 0; x < 360; ++x) {
        EXPECT_EQ(r->pixels[4 * x], 128) << x;
        // Green 10 and alpha 255 are the same in every source pixel and come through unchanged.
        EXPECT_EQ(r->pixels[4 * x + 1], 10);
        EXPECT_EQ(r->pixels[4 * x + 3], 255);
    }

    // Three to one on both sides: a 3 x 3 block of 0, 100, 200 columns and
    // alpha varying by row averages without premultiplying.
    ImageRgba trois{1080, 3, std::vector<uint8_t>(4 * 1080 * 3)};
    // Red is 0, 100 or 200 by column and alpha is 0, 100 or 200 by row. Each 3 x 3 block therefore
    // averages (0 + 100 + 200) / 3 = 100 for both.
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 1080; ++x) {
            uint8_t* p = &trois.pixels[4 * (y * 1080 + x)];
            p[0] = static_cast<uint8_t>(x % 3 * 100), p[1] = 0, p[2] = 0, p[3] = static_cast<uint8_t>(y * 100);
        }
    auto t = reduire_vignette(trois);
    ASSERT_TRUE(t) << t.error();
    ASSERT_EQ(t->largeur, 360u);
    ASSERT_EQ(t->hauteur, 1u);
    // The first and last thumbnail pixels both come out at 100.
    EXPECT_EQ(t->pixels[0], 100);
    EXPECT_EQ(t->pixels[3], 100);
    EXPECT_EQ(t->pixels[4 * 359], 100);
}

TEST(FichiersCapture, PngEcritEtRelu) {
    test::DossierTemp d;
    const auto chemin = d / "image.png";
    const ImageRgba image = test::image_motif(301, 97);
    ASSERT_TRUE(ecrire_png(chemin, image));
    const auto octets = test::lire_octets(chemin);
    EXPECT_EQ(test::morceaux_png(octets), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    // Bit depth 8, colour type 6 (RGBA), no interlace.
    EXPECT_EQ(octets[24], 8);
    EXPECT_EQ(octets[25], 6);
    EXPECT_EQ(octets[28], 0);
    // Every row must use one of the predictive filter types 1 to 4; none may be stored with type
    // 0.
    for (uint8_t f : filtres(octets, 301, 97)) EXPECT_TRUE(f >= 1 && f <= 4) << int(f);
    auto lue = lire_image_fichier(chemin);
    ASSERT_TRUE(lue) << lue.error();
    EXPECT_EQ(lue->largeur, 301u);
    EXPECT_EQ(lue->hauteur, 97u);
    EXPECT_EQ(lue->pixels, image.pixels);

    // Replaced by a smaller image: nothing of the old one is left.
    ASSERT_TRUE(ecrire_png(chemin, test::image_unie(2, 2, 1, 2, 3)));
    EXPECT_EQ(lire_image_fichier(chemin)->pixels, test::image_unie(2, 2, 1, 2, 3).pixels);
}

TEST(FichiersCapture, CreationExclusiveNeToucheRien) {
    test::DossierTemp d;
    const auto chemin = d / "pris.png";
    { std::ofstream(chemin) << "déjà là"; }
    const std::vector<uint8_t> octets = {1, 2, 3};
    // Creation::exclusive refuses a path that already exists, flags that case in existe_deja and
    // leaves the old content in place.
    auto r = ecrire_fichier(chemin, octets, Creation::exclusive);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().existe_deja);
    EXPECT_TRUE(r.error().texte.starts_with("Écriture de " + chemin.string() + " impossible : ")) << r.error().texte;
    std::string contenu((std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(chemin))), {});
    EXPECT_EQ(contenu, "déjà là");

    // A missing parent folder also fails, but existe_deja stays false, so a caller can tell a
    // taken name from any other failure.
    auto absent = ecrire_fichier(d / "nulle-part" / "x.png", octets, Creation::remplacer);
    ASSERT_FALSE(absent);
    EXPECT_FALSE(absent.error().existe_deja);
}

TEST(FichiersCapture, RenduVignetteEtEffacement) {
    test::DossierTemp d;
    std::filesystem::create_directories(d / "2026-12");
    const std::string fichier = "2026-12/20261214-201530-123.png";
    const auto base = d / "2026-12" / "20261214-201530-123";

    // The relative name is joined to the folder, and its .png suffix becomes .rendu.png for the
    // rendered image and .vignette.png for the thumbnail.
    ASSERT_TRUE(ecrire_rendu_vignette(d.chemin(), fichier, test::image_motif(1920, 1080)));
    auto vignette = lire_image_fichier(base.string() + ".vignette.png");
    ASSERT_TRUE(vignette) << vignette.error();
    EXPECT_EQ(vignette->largeur, 360u);
    EXPECT_EQ(vignette->hauteur, 203u);
    EXPECT_EQ(lire_image_fichier(base.string() + ".rendu.png")->largeur, 1920u);

    // Small enough: the thumbnail is the rendered image itself.
    ASSERT_TRUE(ecrire_rendu_vignette(d.chemin(), fichier, test::image_motif(360, 20)));
    // At 360 x 20 no side exceeds 360, so both files hold identical bytes.
    EXPECT_EQ(test::lire_octets(base.string() + ".vignette.png"), test::lire_octets(base.string() + ".rendu.png"));

    { std::ofstream(base.string() + ".png") << "source"; }
    { std::ofstream(base.string() + ".souris.json") << "[]"; }
    // Removes the source, the rendered image, the thumbnail and the .souris.json file that share
    // the same base name.
    effacer_fichiers_capture(d.chemin(), fichier);
    for (const char* e : {".png", ".rendu.png", ".vignette.png", ".souris.json"})
        EXPECT_FALSE(std::filesystem::exists(base.string() + e)) << e;
    effacer_fichiers_capture(d.chemin(), fichier);  // nothing left: nothing reported

    // The rendered image cannot be written: the thumbnail is not tried.
    auto echec = ecrire_rendu_vignette(d.chemin(), "absent/x.png", test::image_motif(4, 4));
    ASSERT_FALSE(echec);
    EXPECT_TRUE(echec.error().starts_with("Écriture de " + (d / "absent/x.rendu.png").string() + " impossible : "))
        << echec.error();
}

TEST(FichiersCapture, LectureDImage) {
    test::DossierTemp d;
    { std::ofstream(d / "texte.png") << "pas une image"; }
    // Content in no known image format gets its own message after the path.
    EXPECT_EQ(lire_image_fichier(d / "texte.png").error(),
              "Lecture de " + (d / "texte.png").string() + " impossible : format d'image non reconnu");
    auto absent = lire_image_fichier(d / "absent.png");
    ASSERT_FALSE(absent);
    EXPECT_TRUE(absent.error().starts_with("Lecture de " + (d / "absent.png").string() + " impossible : "))
        << absent.error();
    // Truncated PNG.
    auto png = test::png_a_la_main(3, 3, 8, 2, std::vector<uint8_t>(27, 9));
    png.resize(png.size() - 20);
    { std::ofstream(d / "coupe.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size()); }
    EXPECT_FALSE(lire_image_fichier(d / "coupe.png"));
}
