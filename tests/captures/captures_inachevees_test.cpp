// What a crash leaves in the captures folder, sorted out at start-up.
#include "captures/captures_inachevees.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "captures/texte.hpp"
#include "captures/stockage.hpp"
#include "faux/application_test.hpp"
#include "outils/images.hpp"

using namespace pixomare;
namespace fs = std::filesystem;

namespace {

struct Inachevees : ::testing::Test {
    // Fixture with a captures folder in the test application's directory and a registered
    // text-reading channel; `stocker` saves a real 40×30 capture through a task.
    test::ApplicationDeTest t;
    fs::path dossier = t.dossier / "Captures";
    EtatCaptures& etat = t.avec_captures(dossier);
    CanalLectureTexte& canal = t.app->etats().enregistrer<CanalLectureTexte>();

    Capture stocker() {
        NouvelleCapture n;
        n.image = std::make_shared<const ImageRgba>(test::image_motif(40, 30));
        n.texte = "";
        auto r = t.en_tache([&] { return enregistrer_capture(*t.app, std::move(n)); });
        EXPECT_TRUE(r) << (r ? "" : r.error());
        return r->capture;
    }

    // Writes a file with the given content, creating its folders; an empty content is allowed.
    static void poser(const fs::path& p, const std::string& contenu = "x") {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << contenu;
    }

    // Runs the start-up tidy under the database lock, as the bilan depends on which rows exist.
    Resultat<BilanInachevees> ranger() {
        auto base = t.app->etat<AppState>().base.verrouiller();
        return ranger_captures_inachevees(**base, dossier);
    }

    // Every regular file below the folder, relative and sorted, so whole listings can be compared.
    std::vector<std::string> fichiers() {
        std::vector<std::string> v;
        for (const auto& e : fs::recursive_directory_iterator(dossier))
            if (e.is_regular_file()) v.push_back(fs::relative(e.path(), dossier).string());
        std::sort(v.begin(), v.end());
        return v;
    }
};

}  // namespace

TEST(NomDeCapture, SeulsLesNomsQueLaBibliothequeEcrit) {
    // Only the library's stamp (8 digits, 6 digits, 3 digits) with one of these endings counts as
    // a capture name.
    for (const char* nom :
         {"20261214-201530-123.png", "20261214-201530-123.rendu.png", "20261214-201530-123.vignette.png",
          "20261214-201530-123.souris.json", "20261214-201530-123.gif"})
        EXPECT_TRUE(est_nom_de_capture(nom)) << nom;
    // A short millisecond part, another separator or extension, a `.tmp` tail, a free name, a
    // dotted temporary name and the empty name are all refused.
    for (const char* nom : {"20261214-201530-12.png", "20261214_201530-123.png", "20261214-201530-123.jpg",
                            "20261214-201530-123.rendu.png.tmp", "photo.png", ".20261214-201530-123.png.Ab12Cd", ""})
        EXPECT_FALSE(est_nom_de_capture(nom)) << nom;
}

TEST_F(Inachevees, FichiersSansLigneALaCorbeilleProvisoiresEffacesLeResteIntact) {
    const Capture gardee = stocker();
    const auto avant = fichiers();
    // One stored capture leaves three files; they must all survive because their row exists.
    ASSERT_EQ(avant.size(), 3u);

    // A store killed after its files, before its row; one killed mid-write.
    poser(dossier / "2026-12" / "20261214-201530-123.png");
    poser(dossier / "2026-12" / "20261214-201530-123.rendu.png", "");
    poser(dossier / "2026-12" / ".20261214-201530-124.png.aB3dE9");
    poser(dossier / "2026-12" / ".20261214-201530-123.vignette.png.Zz0000");
    // Not ours: left alone, as is everything already in the bin.
    poser(dossier / "2026-12" / "notes.txt");
    poser(dossier / "2026-12" / ".cache.aB3dE9");
    poser(dossier / "corbeille" / "20250101-000000-000.png");
    poser(dossier / "autre" / "20261214-201530-125.png");

    const auto bilan = ranger();
    ASSERT_TRUE(bilan) << bilan.error();
    EXPECT_EQ(bilan->mises_a_la_corbeille.size(), 2u);
    EXPECT_EQ(bilan->provisoires_effaces.size(), 2u);
    EXPECT_TRUE(bilan->manquants.empty());
    EXPECT_TRUE(bilan->echecs.empty());

    std::vector<std::string> attendus = avant;
    for (const char* f : {"2026-12/.cache.aB3dE9", "2026-12/notes.txt", "autre/20261214-201530-125.png",
                          "corbeille/20250101-000000-000.png", "corbeille/20261214-201530-123.png",
                          "corbeille/20261214-201530-123.rendu.png"})
        attendus.push_back(f);
    std::sort(attendus.begin(), attendus.end());
    EXPECT_EQ(fichiers(), attendus);

    // A second run finds nothing more to do.
    const auto encore = ranger();
    ASSERT_TRUE(encore);
    EXPECT_TRUE(encore->mises_a_la_corbeille.empty());
    EXPECT_TRUE(encore->provisoires_effaces.empty());
    // The kept capture is still row 1, untouched by the tidy.
    EXPECT_EQ(gardee.id, 1);
}

TEST_F(Inachevees, UnNomDejaDansLaCorbeilleNEstPasEcrase) {
    poser(dossier / "corbeille" / "20261214-201530-123.png", "ancien");
    poser(dossier / "2026-12" / "20261214-201530-123.png", "nouveau");
    const auto bilan = ranger();
    ASSERT_TRUE(bilan);
    ASSERT_EQ(bilan->mises_a_la_corbeille.size(), 1u);
    // The clash is solved by adding -1 before the extension, never by replacing the older file.
    EXPECT_EQ(bilan->mises_a_la_corbeille[0], dossier / "corbeille" / "20261214-201530-123-1.png");
    std::ifstream f(dossier / "corbeille" / "20261214-201530-123.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "ancien");
}

TEST_F(Inachevees, UneLigneSansSesFichiersEstSignaleeEtGardee) {
    const Capture c = stocker();
    const auto source = chemin_capture(dossier, c.fichier);
    // Removing only the thumbnail leaves the row with one file missing.
    fs::remove(chemin_derive(source, "vignette.png"));
    const auto bilan = ranger();
    ASSERT_TRUE(bilan);
    ASSERT_EQ(bilan->manquants.size(), 1u);
    // Reported as "capture <id> : <path> manquant", and the row stays in the database.
    EXPECT_EQ(bilan->manquants[0], "capture " + std::to_string(c.id) + " : " +
                                       texte_chemin(chemin_derive(source, "vignette.png")) + " manquant");
    EXPECT_TRUE(bilan->mises_a_la_corbeille.empty());
    auto base = t.app->etat<AppState>().base.verrouiller();
    auto q = (*base)->preparer("SELECT count(*) FROM captures");
    ASSERT_TRUE(q->pas());
    EXPECT_EQ(q->entier(0), 1);
}

TEST_F(Inachevees, SansDossierRienARanger) {
    const auto bilan = ranger();
    ASSERT_TRUE(bilan);
    EXPECT_TRUE(bilan->mises_a_la_corbeille.empty());
    // A missing folder is not an error and is not created.
    EXPECT_FALSE(fs::exists(dossier));
}
