/*
 * Tests the capture store, which turns one new capture into three PNG files in a month folder, a
 * row in the captures table and a row in the captures_fts index, then puts the rendered image on
 * the clipboard. The fixture builds a test application with a captures folder and a registered
 * text-reading channel. Most tests store through stocker and then check the files on disk, the
 * table rows, the clipboard, how often the channel was woken, and the error text. Other tests
 * check what is refused before any file is written, what is undone when indexing fails, clashing
 * names and concurrent stores.
 */
#include "captures/stockage.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <regex>
#include <thread>

#include "captures/fichiers_capture.hpp"
#include "captures/index_recherche.hpp"
#include "captures/texte.hpp"
#include "faux/application_test.hpp"
#include "outils/images.hpp"
#include "plateforme/png.hpp"

using namespace pixomare;

namespace {

// Members are set up in declaration order, so t must come first: dossier, etat and canal all read
// from it.
struct Stockage : ::testing::Test {
    test::ApplicationDeTest t;
    std::filesystem::path dossier = t.dossier / "Captures";
    EtatCaptures& etat = t.avec_captures(dossier);
    // Registered here so each test can count how often a store wakes this channel, through
    // envois().
    CanalLectureTexte& canal = t.app->etats().enregistrer<CanalLectureTexte>();

    // Runs enregistrer_capture through the test application's en_tache. The lambda captures n by
    // reference, so it must finish before stocker returns, and it does, because the result is
    // returned directly.
    Resultat<CaptureEnregistree> stocker(NouvelleCapture n) {
        return t.en_tache([&] { return enregistrer_capture(*t.app, std::move(n)); });
    }

    // Every capture here carries the same provenance: screen, window title, application and a
    // scale of 1.5. TroisFichiersLigneEtIndex checks each of these fields as it is read back.
    static NouvelleCapture nouvelle(ImageRgba image) {
        NouvelleCapture n;
        n.image = std::make_shared<const ImageRgba>(std::move(image));
        n.contexte = {"HDMI-1", "Facture — Mozilla Firefox", "firefox", 1.5};
        return n;
    }

    // Every file below the captures folder, relative.
    std::vector<std::string> fichiers() {
        std::vector<std::string> v;
        // A store that is refused before creating the folder leaves nothing to walk, so an empty
        // list is returned instead of letting the iterator throw.
        if (!std::filesystem::exists(dossier)) return v;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dossier))
            if (e.is_regular_file()) v.push_back(std::filesystem::relative(e.path(), dossier).string());
        // Sorting puts the three files of one capture in a fixed order. For "X.png", "X.rendu.png"
        // and "X.vignette.png", comparison after "X." sets 'p' before 'r' before 'v'.
        std::sort(v.begin(), v.end());
        return v;
    }

    // Holds the database lock for the whole query. The step result is not checked, because
    // count(*) always gives exactly one row, read from column 0.
    int64_t compter(const char* table) {
        auto g = t.app->etat<AppState>().base.verrouiller();
        auto q = (*g)->preparer(std::string("SELECT count(*) FROM ") + table);
        (void)q->pas();
        return q->entier(0);
    }
};

}  // namespace

TEST_F(Stockage, TroisFichiersLigneEtIndex) {
    const ImageRgba image = test::image_motif(400, 300);
    auto n = nouvelle(image);
    n.formes = *lire_json_strict(R"([{"y2":4,"type":"ligne","x1":1,"y1":2,"x2":3}])");
    auto r = stocker(std::move(n));
    ASSERT_TRUE(r) << r.error();
    EXPECT_FALSE(r->erreur_copie);
    const Capture& c = r->capture;

    // Names and contents.
    const auto noms = fichiers();
    // Exactly three files: the original, the rendered image and the thumbnail.
    ASSERT_EQ(noms.size(), 3u);
    // Groups 1 and 2 are the year and month of the folder, and groups 3 and 4 are the first six
    // digits of the file name. The checks below require the folder to be the month of the name.
    const std::regex forme(R"((\d{4})-(\d{2})/(\d{4})(\d{2})\d{2}-\d{6}-\d{3}\.png)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(noms[0], m, forme)) << noms[0];
    EXPECT_EQ(m[1], m[3]);
    EXPECT_EQ(m[2], m[4]);
    // Drops the ".png" suffix, four characters, so the two companion names can be built from the
    // same base.
    const std::string base = noms[0].substr(0, noms[0].size() - 4);
    EXPECT_EQ(noms[1], base + ".rendu.png");
    EXPECT_EQ(noms[2], base + ".vignette.png");
    EXPECT_EQ(c.origine, (dossier / noms[0]).string());
    EXPECT_EQ(c.rendu, (dossier / noms[1]).string());
    EXPECT_EQ(c.vignette, (dossier / noms[2]).string());
    EXPECT_EQ(lire_image_fichier(c.origine)->pixels, image.pixels);
    EXPECT_EQ(lire_image_fichier(c.rendu)->pixels, image.pixels);
    // The 400 x 300 capture gives a 360 x 270 thumbnail: both sides are scaled by 0.9, which keeps
    // the 4:3 ratio.
    auto vignette = lire_image_fichier(c.vignette);
    EXPECT_EQ(vignette->largeur, 360u);
    EXPECT_EQ(vignette->hauteur, 270u);

    // The record as read back from the row.
    EXPECT_EQ(c.largeur, 400u);
    EXPECT_EQ(c.hauteur, 300u);
    EXPECT_EQ(c.cree_le, c.modifie_le);
    EXPECT_TRUE(std::regex_match(c.cree_le, std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})"))) << c.cree_le;
    // Joins the year and month of cree_le, skipping the dash at index 4, and compares them with
    // the year and month in the file name.
    EXPECT_EQ(c.cree_le.substr(0, 4) + c.cree_le.substr(5, 2), std::string(m[3]) + std::string(m[4]));
    EXPECT_EQ(c.ecran, "HDMI-1");
    EXPECT_EQ(c.echelle, 1.5);
    EXPECT_EQ(c.fenetre, "Facture — Mozilla Firefox");
    EXPECT_EQ(c.application, "firefox");
    EXPECT_EQ(c.note, "");
    // The shapes were written with "y2" first but come back with their keys in sorted order, so
    // the comparison is made on that order.
    EXPECT_EQ(c.formes.dump(), R"([{"type":"ligne","x1":1,"x2":3,"y1":2,"y2":4}])");
    EXPECT_FALSE(c.texte);
    EXPECT_FALSE(c.duree_ms);
    EXPECT_FALSE(c.recadrage);
    EXPECT_FALSE(c.fond);
    {
        auto g = t.app->etat<AppState>().base.verrouiller();
        // Joins each capture to its index row on rowid = id. Column 1 shows that the capture's
        // text is NULL, while the index stores "" for it in column 7.
        auto q = (*g)->preparer(
            "SELECT c.formes, c.texte IS NULL, f.rowid, f.note, f.fenetre, f.application, f.jour, f.texte "
            "FROM captures c JOIN captures_fts f ON f.rowid = c.id");
        ASSERT_TRUE(*q->pas());
        EXPECT_EQ(q->texte(0), R"([{"type":"ligne","x1":1,"x2":3,"y1":2,"y2":4}])");
        EXPECT_EQ(q->entier(1), 1);
        EXPECT_EQ(q->entier(2), c.id);
        EXPECT_EQ(q->texte(3), "");
        EXPECT_EQ(q->texte(4), "Facture — Mozilla Firefox");
        EXPECT_EQ(q->texte(5), "firefox");
        EXPECT_EQ(q->texte(6), jour_de_cree_le(c.cree_le));
        EXPECT_EQ(q->texte(7), "");
    }

    // Woken once; the clipboard given the rendered file's own bytes; copied
    // on the main thread; the folder granted once.
    EXPECT_EQ(canal.envois(), 1u);
    ASSERT_TRUE(t.presse_papiers.contenu().png);
    EXPECT_EQ(*t.presse_papiers.contenu().png, test::lire_octets(c.rendu));
    EXPECT_FALSE(t.presse_papiers.hors_du_fil_principal());
    // A second store, needed so that the check below can show the folder was granted only once
    // across two stores.
    ASSERT_TRUE(stocker(nouvelle(test::image_motif(2, 2))));
    EXPECT_EQ(t.asset.autorises(), std::vector<std::filesystem::path>{dossier});
}

// A capture that arrives with its text copies that text only if it holds something other than
// blanks, and never wakes the reading channel.
TEST_F(Stockage, TexteDonneCopieLeTexteSansReveil) {
    struct Cas {
        std::string texte;
        bool copie;
    } cas[] = {{" Bonjour\n le monde ", true}, {" \n\t\u00A0", false}, {"", false}};
    for (const auto& c : cas) {
        auto n = nouvelle(test::image_motif(3, 3));
        n.texte = c.texte;
        const int avant = t.presse_papiers.copies();
        auto r = stocker(std::move(n));
        ASSERT_TRUE(r) << r.error();
        EXPECT_FALSE(r->erreur_copie);
        // The text is stored as given, with no trimming, even when it is not copied.
        EXPECT_EQ(r->capture.texte, c.texte);
        EXPECT_EQ(t.presse_papiers.copies(), avant + (c.copie ? 1 : 0)) << c.texte;
        if (c.copie) {
            EXPECT_EQ(t.presse_papiers.contenu().texte, c.texte);
        }
    }
    EXPECT_EQ(canal.envois(), 0u);
    // The first index row, from the first case, holds the text untrimmed, so the index gets the
    // raw text too.
    auto g = t.app->etat<AppState>().base.verrouiller();
    auto q = (*g)->preparer("SELECT texte FROM captures_fts ORDER BY rowid");
    ASSERT_TRUE(*q->pas());
    EXPECT_EQ(q->texte(0), " Bonjour\n le monde ");
}

// With a base64 PNG in rendu, the original keeps the captured pixels, while the rendered file, the
// thumbnail and the clipboard all get the annotated pixels.
TEST_F(Stockage, ImageAnnotee) {
    const ImageRgba prise = test::image_motif(20, 10, 1);
    const ImageRgba annotee = test::image_motif(20, 10, 99);
    auto n = nouvelle(prise);
    n.rendu = test::base64(*encoder_png(annotee));
    auto r = stocker(std::move(n));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(lire_image_fichier(r->capture.origine)->pixels, prise.pixels);
    EXPECT_EQ(lire_image_fichier(r->capture.rendu)->pixels, annotee.pixels);
    EXPECT_EQ(lire_image_fichier(r->capture.vignette)->pixels, annotee.pixels);
    EXPECT_EQ(t.presse_papiers.contenu().image()->pixels, annotee.pixels);
    EXPECT_EQ(*t.presse_papiers.contenu().png, test::lire_octets(r->capture.rendu));
    // The recorded width comes from the captured image. Here it equals the width of the annotated
    // one.
    EXPECT_EQ(r->capture.largeur, 20u);
}

// Three invalid inputs: an annotated image one pixel narrower, shapes given as an object, and an
// empty capture. Each must be refused with its own message before any file, row or copy is made.
TEST_F(Stockage, RefusAvantToutFichier) {
    auto mauvais_rendu = nouvelle(test::image_motif(20, 10));
    mauvais_rendu.rendu = test::base64(*encoder_png(test::image_motif(19, 10)));
    EXPECT_EQ(stocker(std::move(mauvais_rendu)).error(),
              "L'image annotée mesure 19 x 10, l'image attendue 20 x 10 : capture refusée.");
    auto mauvaises_formes = nouvelle(test::image_motif(20, 10));
    mauvaises_formes.formes = Json::object();
    EXPECT_EQ(stocker(std::move(mauvaises_formes)).error(), "Les formes d'une capture sont une liste.");
    EXPECT_EQ(stocker(NouvelleCapture{}).error(), "Capture vide : rien à enregistrer.");
    EXPECT_TRUE(fichiers().empty());
    EXPECT_EQ(compter("captures"), 0);
    EXPECT_EQ(t.presse_papiers.copies(), 0);
}

// A trigger adds the index row for each new capture id, so the store's own index insert clashes.
// The failure must then remove the files and both rows, and skip both the wake and the copy.
TEST_F(Stockage, EchecDeLIndexNeLaisseRien) {
    // The index row of the new id already exists when ours is inserted.
    {
        auto g = t.app->etat<AppState>().base.verrouiller();
        ASSERT_TRUE(
            (*g)->executer("CREATE TRIGGER double AFTER INSERT ON captures BEGIN "
                           "INSERT INTO captures_fts (rowid, note, fenetre, application, jour, texte) "
                           "VALUES (NEW.id, '', '', '', '', ''); END"));
    }
    auto r = stocker(nouvelle(test::image_motif(30, 30)));
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Indexation de la capture impossible : ")) << r.error();
    EXPECT_TRUE(fichiers().empty());
    EXPECT_EQ(compter("captures"), 0);
    EXPECT_EQ(compter("captures_fts"), 0);
    EXPECT_EQ(canal.envois(), 0u);
    EXPECT_EQ(t.presse_papiers.copies(), 0);
}

TEST_F(Stockage, BaseIncoherenteEfface) {
    // Throwing while the database guard is held leaves the lock in a state that the test expects
    // later stores to report as incoherent.
    try {
        auto g = t.app->etat<AppState>().base.verrouiller();
        throw std::runtime_error("panne");
    } catch (const std::runtime_error&) {
    }
    // The store fails at the database step, so files already written must be removed. Only regular
    // files are listed, so the empty month folder is not counted.
    EXPECT_EQ(stocker(nouvelle(test::image_motif(3, 3))).error(), "La base locale est dans un état incohérent.");
    // Only the month folder stays.
    EXPECT_TRUE(fichiers().empty());
}

// A clipboard refusal is reported in erreur_copie, but the store still succeeds: three files, one
// row and a positive id.
TEST_F(Stockage, CopieRefuseeMaisCaptureGardee) {
    t.presse_papiers.refus = "tenu par un autre programme";
    auto r = stocker(nouvelle(test::image_motif(8, 8)));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->erreur_copie, "Copie dans le presse-papiers impossible : tenu par un autre programme");
    EXPECT_EQ(fichiers().size(), 3u);
    EXPECT_EQ(compter("captures"), 1);
    EXPECT_GT(r->capture.id, 0);
}

TEST_F(Stockage, DossierPasEncoreChoisiOuEtatIncoherent) {
    **etat.dossier.verrouiller() = "";
    EXPECT_EQ(stocker(nouvelle(test::image_motif(3, 3))).error(), "Le dossier des captures n'est pas encore choisi.");
    try {
        // A write-state guard dropped by an exception must make every later store report the
        // capture state as incoherent.
        auto g = etat.ecriture.lire();
        throw std::runtime_error("panne");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(stocker(nouvelle(test::image_motif(3, 3))).error(), "L'état des captures est incohérent.");
}

// The test writes the name for this instant by hand. creer_fichier_source must leave that file
// untouched and move to the next millisecond, returning both the new name and the shifted instant.
TEST_F(Stockage, NomPrisPasseALaMillisecondeSuivante) {
    const auto instant = Horloge::now();
    const std::string pris = nom_fichier_capture(instant);
    std::filesystem::create_directories((dossier / pris).parent_path());
    { std::ofstream(dossier / pris) << "intouchable"; }
    const std::vector<uint8_t> png = *encoder_png(test::image_motif(2, 2));
    auto r = creer_fichier_source(dossier, instant, png);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->fichier, nom_fichier_capture(instant + std::chrono::milliseconds(1)));
    EXPECT_EQ(r->instant, instant + std::chrono::milliseconds(1));
    EXPECT_EQ(test::lire_octets(dossier / pris),
              (std::vector<uint8_t>{'i', 'n', 't', 'o', 'u', 'c', 'h', 'a', 'b', 'l', 'e'}));
    EXPECT_EQ(test::lire_octets(dossier / r->fichier), png);
}

// Twenty-four stores run at once through runtime().bloquant. Each must end up with distinct files
// holding its own pixels, so the total is 72 files and 24 rows.
TEST_F(Stockage, StockagesSimultanesNEcrasentRien) {
    // Stores racing on the same milliseconds: every one gets its own files.
    constexpr int N = 24;
    std::vector<std::future<Resultat<CaptureEnregistree>>> futurs;
    for (int i = 0; i < N; ++i) {
        auto n = nouvelle(test::image_motif(6, 4, static_cast<uint32_t>(i)));
        futurs.push_back(t.app->runtime().bloquant(
            [this, n = std::move(n)]() mutable { return enregistrer_capture(*t.app, std::move(n)); }));
    }
    std::set<std::string> origines;
    for (int i = 0; i < N; ++i) {
        while (futurs[i].wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) t.boucle.pomper();
        auto r = futurs[i].get();
        ASSERT_TRUE(r) << r.error();
        origines.insert(r->capture.origine);
        // Each image uses seed i, so reading each original back proves that no store overwrote
        // another's file.
        EXPECT_EQ(lire_image_fichier(r->capture.origine)->pixels,
                  test::image_motif(6, 4, static_cast<uint32_t>(i)).pixels);
    }
    EXPECT_EQ(origines.size(), static_cast<size_t>(N));
    EXPECT_EQ(fichiers().size(), 3u * N);
    EXPECT_EQ(compter("captures"), N);
}
