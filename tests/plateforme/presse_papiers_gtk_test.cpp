#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "outils/dossier_temp.hpp"
#include "outils/images.hpp"
#include "outils/processus.hpp"
#include "plateforme/png.hpp"
#include "plateforme/presse_papiers.hpp"

using namespace pixomare;

namespace {

// An outside client reads the clipboard while this process serves it from
// its main loop, as the program does.
struct Lecteur {
    test::DossierTemp sorties;
    int n = 0;

    std::string lire(const std::string& cible) {
        test::Processus xclip("/usr/bin/xclip", {"-selection", "clipboard", "-t", cible, "-o"}, {},
                              sorties / std::to_string(++n));
        const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::optional<int> code;
        while (!(code = xclip.attendre(std::chrono::milliseconds(0))) && std::chrono::steady_clock::now() < fin)
            g_main_context_iteration(nullptr, FALSE);
        if (code != 0) return "échec de xclip : " + xclip.sortie_erreur();
        return xclip.sortie_standard();
    }
};

std::vector<uint8_t> octets_de(const std::string& s) { return {s.begin(), s.end()}; }

std::shared_ptr<const std::vector<uint8_t>> png_de(const ImageRgba& image) {
    return std::make_shared<const std::vector<uint8_t>>(*encoder_png(image));
}

// Noise that compresses badly, so its PNG is well over 1 MB.
ImageRgba bruit(uint32_t l, uint32_t h) {
    ImageRgba i{l, h, std::vector<uint8_t>(4ull * l * h)};
    uint32_t x = 12345;
    for (auto& o : i.pixels) {
        x = x * 1103515245u + 12345u;
        o = static_cast<uint8_t>(x >> 24);
    }
    return i;
}

}  // namespace

// One test: every case owns the one X clipboard in turn.
TEST(PressePapiersGtk, UnClientExterneRelitCeQuiEstCopie) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "ce test demande un serveur X (Xvfb)";
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    auto presse = creer_presse_papiers();
    Lecteur xclip;

    const std::string texte = "Été « capture »\nligne 2\t#1a2B3c";
    ASSERT_TRUE(presse->copier_texte(texte));
    EXPECT_EQ(xclip.lire("UTF8_STRING"), texte);
    EXPECT_EQ(xclip.lire("text/plain;charset=utf-8"), texte);

    auto petite = std::make_shared<const ImageRgba>(test::image_motif(64, 48));
    const auto png_petite = png_de(*petite);
    ASSERT_TRUE(presse->copier_png(png_petite));
    EXPECT_NE(xclip.lire("TARGETS").find("image/png"), std::string::npos);
    const auto octets_petite = octets_de(xclip.lire("image/png"));
    EXPECT_EQ(octets_petite, *png_petite) << "the bytes given, unchanged";
    auto lue = decoder_png(octets_petite, UINT64_MAX);
    ASSERT_TRUE(lue) << lue.error();
    EXPECT_EQ(lue->pixels, petite->pixels);

    // Over 1 MB: the transfer goes in increments while the loop runs.
    auto grande = std::make_shared<const ImageRgba>(bruit(800, 600));
    ASSERT_TRUE(presse->copier_png(png_de(*grande)));
    const auto png = xclip.lire("image/png");
    EXPECT_GT(png.size(), 1'000'000u);
    auto relue = decoder_png(octets_de(png), UINT64_MAX);
    ASSERT_TRUE(relue) << relue.error();
    EXPECT_EQ(relue->pixels, grande->pixels);
    // Asked again: the same file.
    EXPECT_EQ(xclip.lire("image/png"), png);
    EXPECT_FALSE(presse->copier_png(nullptr));
    EXPECT_FALSE(presse->copier_png(std::make_shared<const std::vector<uint8_t>>()));

    test::DossierTemp d;
    const auto fichier = d / "une capture é.png";
    { std::ofstream(fichier) << "x"; }
    ASSERT_TRUE(presse->copier_fichier(d / "." / "une capture é.png"));
    const std::string uri = "file://" + std::filesystem::canonical(d.chemin()).string() + "/une%20capture%20%C3%A9.png";
    EXPECT_EQ(xclip.lire("text/uri-list"), uri + "\r\n");
    EXPECT_EQ(xclip.lire("x-special/gnome-copied-files"), "copy\n" + uri);

    // A file that cannot be opened fails and leaves the clipboard empty.
    auto absent = presse->copier_fichier(d / "absent.png");
    ASSERT_FALSE(absent);
    EXPECT_FALSE(absent.error().empty());
    EXPECT_EQ(xclip.lire("text/uri-list").rfind("échec de xclip", 0), 0u);

    // Text and files together; the files that do not open are left out.
    const auto autre = d / "b.mp4";
    { std::ofstream(autre) << "y"; }
    const std::string chemins = "\"" + fichier.string() + "\"\r\n\"" + (d / "absent.png").string() + "\"";
    ASSERT_TRUE(presse->copier_texte_et_fichiers(chemins, {autre, d / "absent.png", fichier}));
    const std::string uri_autre = "file://" + std::filesystem::canonical(autre).string();
    EXPECT_EQ(xclip.lire("UTF8_STRING"), chemins);
    EXPECT_EQ(xclip.lire("text/uri-list"), uri_autre + "\r\n" + uri + "\r\n");
    EXPECT_EQ(xclip.lire("x-special/gnome-copied-files"), "copy\n" + uri_autre + "\n" + uri);
    // None opens: the text alone stays, and the copy says so.
    EXPECT_FALSE(presse->copier_texte_et_fichiers("\"seul\"", {d / "absent.png"}));
    EXPECT_EQ(xclip.lire("UTF8_STRING"), "\"seul\"");
    EXPECT_EQ(xclip.lire("text/uri-list").rfind("échec de xclip", 0), 0u);
}
