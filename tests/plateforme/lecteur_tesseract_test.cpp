// The recogniser over the installed models.
#include <gtest/gtest.h>

#include "faux/environnement_faux.hpp"
#include "outils/rendu_texte.hpp"
#include "plateforme/lecteur_texte.hpp"

using namespace pixomare;

TEST(LecteurTesseract, LangueInconnueRetombeSurLAnglaisEtLitSesLignes) {
    test::EnvironnementFaux env;
    env.variables["LANG"] = "tlh_XX.UTF-8";
    auto lecteur = creer_lecteur_texte(env);
    ASSERT_TRUE(lecteur) << lecteur.error();
    EXPECT_EQ((*lecteur)->dimension_max(), 32767u);
    auto lignes = (*lecteur)->lire_lignes(test::image_de_texte("Meeting notes\nSecond line here", 30, 20));
    ASSERT_TRUE(lignes) << lignes.error();
    EXPECT_EQ(*lignes, (std::vector<std::string>{"Meeting notes", "Second line here"}));
}

TEST(LecteurTesseract, UnMoteurSertPourPlusieursImagesEtRefuseLesImagesInvalides) {
    test::EnvironnementFaux env;
    env.variables["LANG"] = "fr_FR.UTF-8";
    auto lecteur = creer_lecteur_texte(env);
    ASSERT_TRUE(lecteur) << lecteur.error();
    for (const char* mot : {"Première", "Deuxième", "Troisième"}) {
        auto lignes = (*lecteur)->lire_lignes(test::image_de_texte(mot, 36, 20));
        ASSERT_TRUE(lignes) << lignes.error();
        EXPECT_EQ(*lignes, std::vector<std::string>{mot});
    }
    EXPECT_FALSE((*lecteur)->lire_lignes(ImageRgba{}));
    EXPECT_FALSE((*lecteur)->lire_lignes(ImageRgba{10, 10, std::vector<uint8_t>(12)}));
}
