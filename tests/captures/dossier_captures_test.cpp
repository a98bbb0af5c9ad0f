#include "captures/dossier_captures.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "faux/application_test.hpp"

using namespace pixomare;

TEST(DossierCaptures, CreeEtAccordeUneFoisParDossier) {
    test::ApplicationDeTest t;
    const auto premier = t.dossier / "Images" / "Pixomare";
    auto& etat = t.avec_captures(premier);

    EXPECT_EQ(*resoudre_dossier_captures(*t.app), premier);
    EXPECT_TRUE(std::filesystem::is_directory(premier));
    // Removed by hand: the next resolution of the run neither creates nor grants.
    std::filesystem::remove_all(premier);
    EXPECT_EQ(*resoudre_dossier_captures(*t.app), premier);
    EXPECT_FALSE(std::filesystem::exists(premier));
    EXPECT_EQ(t.asset.autorises(), std::vector<std::filesystem::path>{premier});

    // After a move the new folder is created and granted; the old stays granted.
    const auto second = t.dossier / "ailleurs";
    **etat.dossier.verrouiller() = second;
    EXPECT_EQ(*resoudre_dossier_captures(*t.app), second);
    EXPECT_TRUE(std::filesystem::is_directory(second));
    EXPECT_EQ(t.asset.autorises(), (std::vector<std::filesystem::path>{premier, second}));
}

TEST(DossierCaptures, Refus) {
    test::ApplicationDeTest t;
    auto& etat = t.avec_captures("");
    EXPECT_EQ(resoudre_dossier_captures(*t.app).error(), "Le dossier des captures n'est pas encore choisi.");

    // A file stands where the folder should be: not created, not granted,
    // tried again at the next resolution.
    const auto fichier = t.dossier / "occupe";
    { std::ofstream(fichier) << "x"; }
    **etat.dossier.verrouiller() = fichier / "Captures";
    auto r = resoudre_dossier_captures(*t.app);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Création de " + (fichier / "Captures").string() + " impossible : "))
        << r.error();
    EXPECT_TRUE(t.asset.autorises().empty());
    std::filesystem::remove(fichier);
    EXPECT_TRUE(resoudre_dossier_captures(*t.app));
    EXPECT_EQ(t.asset.autorises().size(), 1u);

    try {
        auto g = etat.dossier_autorise.verrouiller();
        throw std::runtime_error("panne");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(resoudre_dossier_captures(*t.app).error(), "L'état des captures est incohérent.");
}
