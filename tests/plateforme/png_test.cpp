/*
 * Checks the PNG encoder by decoding its output again with decoder_png: every image size, every
 * split into bands, acceptance by the external pngcheck tool, and refused images. It also checks
 * the deflate joining helpers, which let separately compressed pieces be concatenated into a
 * single stream. The local helpers build noisy and screen-like images, inflate raw deflate with
 * zlib, and compress with libdeflate into a buffer enlarged by RACCORD_MARGE.
 */
#include "plateforme/png.hpp"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <fstream>

#include "outils/dossier_temp.hpp"
#include "outils/images.hpp"
#include "outils/processus.hpp"
#include "plateforme/libdeflate/raccord_deflate.hpp"

using namespace pixomare;

namespace {

// Every alpha value and colours that defeat any single filter.
ImageRgba image_bruitee(uint32_t largeur, uint32_t hauteur, uint32_t graine) {
    ImageRgba i = test::image_motif(largeur, hauteur, graine);
    // Seeding from graine makes each seed give different but repeatable noise.
    uint32_t x = graine * 2654435761u + 1;
    for (size_t k = 0; k < i.pixels.size(); k += 4) {
        x = x * 1103515245u + 12345u;
        i.pixels[k + 3] = static_cast<uint8_t>(x >> 24);
        // Every pixel gets a pseudo-random alpha, and every seventh pixel also gets a
        // pseudo-random red.
        if ((k / 4) % 7 == 0) i.pixels[k] = static_cast<uint8_t>(x >> 16);
    }
    return i;
}

// A screen-like picture: flat areas, gradients, a noisy patch, transparency.
ImageRgba image_ecran(uint32_t largeur, uint32_t hauteur) {
    // The 4ull makes the size product 64-bit, so it cannot overflow 32 bits before the vector is
    // sized.
    ImageRgba i{largeur, hauteur, std::vector<uint8_t>(4ull * largeur * hauteur)};
    uint32_t x = 7;
    for (uint32_t y = 0; y < hauteur; ++y)
        for (uint32_t c = 0; c < largeur; ++c) {
            uint8_t* p = &i.pixels[4ull * (static_cast<uint64_t>(y) * largeur + c)];
            x = x * 1103515245u + 12345u;
            // The noise is only in the lower right quarter, past half the width and half the
            // height.
            const bool bruit = c > largeur / 2 && y > hauteur / 2;
            p[0] = bruit ? static_cast<uint8_t>(x >> 16) : static_cast<uint8_t>(c * 255 / largeur);
            // Green is 0 on the first 3 rows of every 64, giving thin lines. Blue alternates in 16
            // by 16 squares, and alpha ramps 0, 32, … 224 over the first 8 columns, then stays at
            // 255.
            p[1] = static_cast<uint8_t>(y % 64 < 3 ? 0 : 200);
            p[2] = static_cast<uint8_t>((c / 16 + y / 16) % 2 ? 40 : 220);
            p[3] = static_cast<uint8_t>(c < 8 ? c * 32 : 255);
        }
    return i;
}

void verifier_pixels(const ImageRgba& image, const std::vector<uint8_t>& png, const std::string& cas) {
    auto relue = decoder_png(png, UINT64_MAX);
    ASSERT_TRUE(relue) << cas << " : " << relue.error();
    EXPECT_EQ(relue->largeur, image.largeur) << cas;
    EXPECT_EQ(relue->hauteur, image.hauteur) << cas;
    EXPECT_TRUE(relue->pixels == image.pixels) << cas;
    // The chunk list must start with IHDR and end with IEND.
    EXPECT_EQ(test::morceaux_png(png).front(), "IHDR") << cas;
    EXPECT_EQ(test::morceaux_png(png).back(), "IEND") << cas;
}

std::vector<uint8_t> inflater(std::span<const uint8_t> brut, size_t taille) {
    // One byte more than expected lets output longer than taille show up as a size mismatch
    // instead of being cut off silently.
    std::vector<uint8_t> sortie(taille + 1);
    z_stream z{};
    // A windowBits of -15 makes zlib read raw deflate, with no zlib header or checksum.
    if (inflateInit2(&z, -15) != Z_OK) return {};
    z.next_in = const_cast<Bytef*>(brut.data());
    z.avail_in = static_cast<uInt>(brut.size());
    z.next_out = sortie.data();
    z.avail_out = static_cast<uInt>(sortie.size());
    const int r = inflate(&z, Z_FINISH);
    // The result counts only if the stream ended and every input byte was used; a truncated stream
    // or trailing bytes give an empty vector.
    const bool fin_exacte = r == Z_STREAM_END && z.avail_in == 0;
    sortie.resize(z.total_out);
    inflateEnd(&z);
    return fin_exacte ? sortie : std::vector<uint8_t>{};
}

std::vector<uint8_t> deflater(int niveau, const std::vector<uint8_t>& donnees) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(niveau);
    // The buffer is libdeflate's bound plus RACCORD_MARGE. libdeflate returns 0 when compression
    // fails, which leaves an empty vector.
    std::vector<uint8_t> o(libdeflate_deflate_compress_bound(c, donnees.size()) + RACCORD_MARGE);
    o.resize(libdeflate_deflate_compress(c, donnees.data(), donnees.size(), o.data(), o.size()));
    libdeflate_free_compressor(c);
    return o;
}

}  // namespace

TEST(Png, ChaqueTailleRelueAuPixelPres) {
    struct Cas {
        const char* nom;
        ImageRgba image;
    };
    const std::vector<Cas> cas = {
        {"1 x 1", test::image_unie(1, 1, 10, 20, 30, 40)},
        {"1 x 1 transparent", test::image_unie(1, 1, 0, 0, 0, 0)},
        {"largeur impaire 3 x 5", image_bruitee(3, 5, 1)},
        {"largeur impaire 1001 x 7", image_bruitee(1001, 7, 2)},
        {"une colonne 1 x 999", image_bruitee(1, 999, 3)},
        {"une ligne 4097 x 1", image_bruitee(4097, 1, 4)},
        {"alpha 517 x 389", image_bruitee(517, 389, 5)},
        {"écran 1921 x 1081", image_ecran(1921, 1081)},
        {"écran 4K", image_ecran(3840, 2160)},
    };
    for (const auto& c : cas) {
        auto png = encoder_png(c.image);
        ASSERT_TRUE(png) << c.nom << " : " << png.error();
        verifier_pixels(c.image, *png, c.nom);
    }
}

TEST(Png, ToutDecoupageEnBandesDonneUnFluxValide) {
    // From one band to more bands than the encoder ever uses on its own,
    // on an image whose rows differ in height per band.
    const ImageRgba images[] = {image_ecran(333, 101), image_bruitee(97, 67, 9)};
    for (const auto& image : images)
        for (uint32_t bandes = 1; bandes <= 20; ++bandes) {
            // Heights 101 and 67 divide unevenly for most counts from 1 to 20, so the bands of one
            // image differ in rows.
            auto png = encoder_png_en_bandes(image, bandes);
            ASSERT_TRUE(png) << bandes << " : " << png.error();
            verifier_pixels(image, *png, std::to_string(image.largeur) + " en " + std::to_string(bandes) + " bandes");
        }
    // More bands than rows: one row per band.
    const auto fine = image_bruitee(50, 3, 11);
    // With 64 bands over 3 rows, the encoder must still produce a valid stream.
    auto png = encoder_png_en_bandes(fine, 64);
    ASSERT_TRUE(png);
    verifier_pixels(fine, *png, "3 lignes en 64 bandes");
}

TEST(Png, PngcheckAccepteLesFichiers) {
    // Without pngcheck the test is skipped instead of failing.
    if (!std::filesystem::exists("/usr/bin/pngcheck"))
        GTEST_SKIP() << "pngcheck absent (scripts/install-deps l'installe)";
    test::DossierTemp d;
    const std::vector<std::pair<std::string, ImageRgba>> cas = {
        {"un.png", test::image_unie(1, 1, 1, 2, 3, 4)},
        {"bandes.png", image_ecran(640, 480)},
        {"bruit.png", image_bruitee(300, 200, 6)},
    };
    for (uint32_t bandes : {1u, 2u, 7u, 16u})
        for (const auto& [nom, image] : cas) {
            auto png = encoder_png_en_bandes(image, bandes);
            ASSERT_TRUE(png);
            const auto chemin = d / (std::to_string(bandes) + nom);
            std::ofstream(chemin, std::ios::binary)
                .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
            // pngcheck -q reports only problems; the file passes only if the tool exits with 0
            // within 60 seconds.
            test::Processus p("/usr/bin/pngcheck", {"-q", chemin.string()}, {},
                              d / (chemin.filename().string() + ".sorties"));
            EXPECT_EQ(p.attendre(std::chrono::seconds(60)), 0)
                << chemin << " : " << p.sortie_standard() << p.sortie_erreur();
        }
}

TEST(Png, ImagesRefusees) {
    // An empty image is refused, and so is a 2 by 2 image whose 15 bytes are one short of the 16
    // it needs.
    EXPECT_FALSE(encoder_png(ImageRgba{}));
    EXPECT_FALSE(encoder_png(ImageRgba{2, 2, std::vector<uint8_t>(15)}));
}

TEST(RaccordDeflate, FluxJointsSeLisentCommeUnSeul) {
    // Stored blocks (level 0), fast and slow levels, on incompressible,
    // repetitive and empty data: each joined to the next as the encoder does.
    std::vector<uint8_t> hasard(70000), repetitif(300000), court = {1, 2, 3};
    uint32_t x = 3;
    for (auto& o : hasard) o = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    for (size_t k = 0; k < repetitif.size(); ++k) repetitif[k] = static_cast<uint8_t>(k % 251 < 200 ? 7 : k);
    // The empty piece in the middle checks joining a stream that carries no data.
    const std::vector<std::vector<uint8_t>> morceaux = {hasard, repetitif, {}, court, repetitif};
    for (int niveau : {0, 1, 6, 12}) {
        std::vector<uint8_t> joint, attendu;
        for (size_t k = 0; k < morceaux.size(); ++k) {
            auto flux = deflater(niveau, morceaux[k]);
            ASSERT_FALSE(flux.empty());
            const auto fin = parcourir_deflate(flux);
            ASSERT_TRUE(fin) << "niveau " << niveau << ", morceau " << k;
            // The walk's end bit, rounded up to whole bytes, must equal the stream length, meaning
            // the walk used the whole stream.
            EXPECT_EQ((fin->bit_fin + 7) / 8, flux.size());
            // Every piece except the last is grown by RACCORD_MARGE so rendre_raccordable has room
            // to write, then cut to the length it returns. The last piece is left as it is so the
            // joined stream still ends.
            if (k + 1 < morceaux.size()) {
                const size_t taille = flux.size();
                flux.resize(taille + RACCORD_MARGE);
                const auto n = rendre_raccordable(flux.data(), taille);
                ASSERT_TRUE(n);
                flux.resize(*n);
            }
            joint.insert(joint.end(), flux.begin(), flux.end());
            attendu.insert(attendu.end(), morceaux[k].begin(), morceaux[k].end());
        }
        // This matches only if the joined bytes decode to exactly the concatenated data and end on
        // their last byte.
        EXPECT_TRUE(inflater(joint, attendu.size()) == attendu) << "niveau " << niveau;
    }
}

TEST(RaccordDeflate, FluxInvalidesRefuses) {
    std::vector<uint8_t> repetitif(5000);
    for (size_t k = 0; k < repetitif.size(); ++k) repetitif[k] = static_cast<uint8_t>(k % 13);
    const auto bon = deflater(6, repetitif);
    ASSERT_TRUE(parcourir_deflate(bon));
    auto tronque = bon;
    // A half stream and a stream with one byte added after its end must both be refused, along
    // with the two hand-made streams and empty input.
    tronque.resize(bon.size() / 2);
    auto suivi = bon;
    suivi.push_back(0);
    const std::vector<uint8_t> type_reserve = {0x07}, stocke_faux = {0x01, 0x05, 0x00, 0x00, 0x00};
    for (const auto& f : {tronque, suivi, type_reserve, stocke_faux, std::vector<uint8_t>{}})
        EXPECT_FALSE(parcourir_deflate(f));
    auto copie = tronque;
    copie.resize(copie.size() + RACCORD_MARGE);
    // Even with the margin added, a truncated stream cannot be made joinable.
    EXPECT_FALSE(rendre_raccordable(copie.data(), tronque.size()));
}
