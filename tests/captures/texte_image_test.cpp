// Reading the text of one image: the doubling rules against a recorder of
// the sizes given to the recogniser, and the real recogniser on drawn text.
#include "captures/texte_image.hpp"

#include <gtest/gtest.h>

#include "faux/environnement_faux.hpp"
#include "faux/lecteur_texte_faux.hpp"
#include "outils/rendu_texte.hpp"

using namespace pixomare;

namespace {

using Tailles = std::vector<std::pair<uint32_t, uint32_t>>;

// Builds an opaque white RGBA image with four bytes per pixel. The 4ull makes the byte count
// 64-bit, so 4 × width × height cannot overflow 32 bits.
ImageRgba blanche(uint32_t largeur, uint32_t hauteur) {
    return ImageRgba{largeur, hauteur, std::vector<uint8_t>(4ull * largeur * hauteur, 255)};
}

}  // namespace

// The fake recogniser accepts at most 100 px a side and records each size it is given. Its answer
// depends on whether the image is at its own size, so the recorded sizes show when
// lire_texte_image doubles an image and when it reads twice.
TEST(LireTexteImage, DoubleLesPetitesImagesEtRelitCellesOuRienNEstTrouve) {
    struct Cas {
        const char* quoi;
        uint32_t largeur, hauteur;
        bool texte_a_sa_taille;
        Tailles attendues;
    };
    // Maximum 100 px a side: doubling needs both sides at most 50.
    const Cas cas[] = {
        {"39 de haut : lu une fois, doublé", 30, 39, true, {{60, 78}}},
        {"39 de haut, rien trouvé : doublé quand même une seule fois", 30, 39, false, {{60, 78}}},
        {"40 de haut avec du texte : lu à sa taille", 30, 40, true, {{30, 40}}},
        {"40 de haut sans texte : relu doublé", 30, 40, false, {{30, 40}, {60, 80}}},
        {"30 de haut mais trop large pour doubler : une lecture", 51, 30, false, {{51, 30}}},
        {"50 x 50 sans texte : le double tient juste", 50, 50, false, {{50, 50}, {100, 100}}},
        {"côté égal au maximum : accepté, pas doublé", 100, 20, false, {{100, 20}}},
    };
    for (const auto& c : cas) {
        test::LecteurTexteFaux lecteur(100);
        // Returns "vu" at the image's own size when that case has text, "vu doublé" at any other
        // size, and otherwise an empty line list.
        lecteur.reponse = [&](const ImageRgba& im) -> Resultat<std::vector<std::string>> {
            // Every image handed over, including a doubled one, must have a pixel buffer that
            // matches its stated size.
            EXPECT_EQ(im.pixels.size(), im.octets());
            const bool a_sa_taille = im.largeur == c.largeur && im.hauteur == c.hauteur;
            if (a_sa_taille && c.texte_a_sa_taille) return std::vector<std::string>{"vu"};
            if (!a_sa_taille) return std::vector<std::string>{"vu doublé"};
            return std::vector<std::string>{};
        };
        auto texte = lire_texte_image(lecteur, blanche(c.largeur, c.hauteur));
        ASSERT_TRUE(texte) << c.quoi;
        EXPECT_EQ(lecteur.tailles(), c.attendues) << c.quoi;
        // If the last recorded read was at the image's own width, the answer is "vu" or ""
        // depending on the case. Otherwise it is the doubled reading's text.
        EXPECT_EQ(*texte, c.attendues.back().first == c.largeur ? (c.texte_a_sa_taille ? "vu" : "") : "vu doublé")
            << c.quoi;
    }
}

// Limits are checked on each side alone, before any reading: 101 x 10 and 3 x 101 are both
// refused, and no size is recorded.
TEST(LireTexteImage, TropGrandeOuEnEchec) {
    test::LecteurTexteFaux lecteur(100);
    EXPECT_EQ(lire_texte_image(lecteur, blanche(101, 10)).error(),
              "Image trop grande pour la lecture du texte (101 x 10, 100 px au plus par côté).");
    EXPECT_EQ(lire_texte_image(lecteur, blanche(3, 101)).error(),
              "Image trop grande pour la lecture du texte (3 x 101, 100 px au plus par côté).");
    EXPECT_TRUE(lecteur.tailles().empty());

    lecteur.reponse = [](const ImageRgba&) -> Resultat<std::vector<std::string>> { return Erreur("moteur en panne"); };
    // A recogniser error comes back with the "Lecture du texte impossible : " prefix added.
    EXPECT_EQ(lire_texte_image(lecteur, blanche(60, 60)).error(), "Lecture du texte impossible : moteur en panne");
    // A failed first reading is the answer: no second one.
    EXPECT_EQ(lecteur.tailles(), (Tailles{{60, 60}}));
}

// Lines are joined with "\n" exactly as returned: the spaces and the empty middle line stay, and
// the stray byte that is not valid UTF-8 comes out replaced, not dropped.
TEST(LireTexteImage, LesLignesSontJointesParUnSautDeLigneSansRienRetoucher) {
    test::LecteurTexteFaux lecteur;
    lecteur.reponse = [](const ImageRgba&) -> Resultat<std::vector<std::string>> {
        return std::vector<std::string>{" Bonjour ", "", "fin\xff"};
    };
    EXPECT_EQ(*lire_texte_image(lecteur, blanche(60, 60)), " Bonjour \n\nfin\xEF\xBF\xBD");
}

// The real recogniser with the French model.
class LireTexteTesseract : public testing::Test {
protected:
    // Opens the real recogniser from a fake environment whose LANG is French. If opening fails,
    // the ASSERT stops SetUp, and the test body is not run.
    void SetUp() override {
        test::EnvironnementFaux env;
        env.variables["LANG"] = "fr_FR.UTF-8";
        auto l = ouvrir_lecteur_texte(env);
        ASSERT_TRUE(l) << l.error();
        lecteur = std::move(*l);
    }
    std::unique_ptr<LecteurTexte> lecteur;
};

TEST_F(LireTexteTesseract, LitDeuxLignesFrancaisesAvecLeursAccents) {
    const auto image = test::image_de_texte("Éléphant à l'école\nGarçon très âgé où", 32, 24);
    EXPECT_EQ(*lire_texte_image(*lecteur, image), "Éléphant à l'école\nGarçon très âgé où");
}

TEST_F(LireTexteTesseract, UneImageSansTexteDonneLeTexteVide) {
    // Blank images, both large and tiny, give the empty text rather than an error.
    EXPECT_EQ(*lire_texte_image(*lecteur, blanche(200, 120)), "");
    EXPECT_EQ(*lire_texte_image(*lecteur, blanche(2, 2)), "");
}

TEST_F(LireTexteTesseract, UnePetiteImageEstLueDoublee) {
    // 7 px type, which the recogniser misreads at its own size.
    const auto image = test::image_de_texte("Réunion jeudi prochain", 7, 2);
    // Below 40 px high, so by the rules tested above this image is read doubled.
    ASSERT_LT(image.hauteur, 40u);
    EXPECT_EQ(*lire_texte_image(*lecteur, image), "Réunion jeudi prochain");
}
