// Deleting, copying and showing stored captures, through the page commands,
// over a real database and real files.
#include <gtest/gtest.h>

#include <fstream>

#include "contexte/app_state.hpp"
#include "application/menu/traiter_menu.hpp"
#include "captures/capture.hpp"
#include "captures/commandes_fichiers.hpp"
#include "captures/fichiers_capture.hpp"
#include "captures/lignes_capture.hpp"
#include "captures/stockage.hpp"
#include "captures/suppression.hpp"
#include "faux/application_test.hpp"
#include "faux/explorateur_faux.hpp"
#include "faux/menus_faux.hpp"
#include "outils/images.hpp"

using namespace pixomare;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh application with captures kept under dossier, a videos folder beside it,
// and a fake file explorer that records what it is asked to show. Only the file commands are
// registered.
struct FichiersCaptures : ::testing::Test {
    test::ApplicationDeTest t;
    fs::path dossier = t.dossier / "Captures";
    EtatCaptures& etat = t.avec_captures(dossier);
    fs::path videos = t.dossier / "videos" / "Pixomare";
    test::ExplorateurFaux explorateur;

    FichiersCaptures() {
        t.app->definir_explorateur(explorateur);
        enregistrer_commandes_fichiers(t.app->commandes());
    }

    // Stores an image through the normal capture path with a display context and returns the
    // stored capture, with its source, rendered and thumbnail paths.
    Capture stocker(ImageRgba image) {
        NouvelleCapture n;
        n.image = std::make_shared<const ImageRgba>(std::move(image));
        n.contexte = {"HDMI-1", "Notes", "gedit", 1.0};
        auto r = t.en_tache([&] { return enregistrer_capture(*t.app, std::move(n)); });
        EXPECT_TRUE(r) << r.error();
        return r->capture;
    }

    // A finished video's row and its files, as the recording control leaves them.
    Capture stocker_video(bool gif) {
        fs::create_directories(videos);
        const fs::path mp4 = videos / "20261214-201530-123.mp4";
        std::ofstream(mp4) << "vidéo";
        // The mp4's full path is passed as the file name, and the deletion test below expects the
        // rendered image and thumbnail to lie beside it in the videos folder.
        EXPECT_TRUE(ecrire_rendu_vignette(videos, mp4.string(), test::image_unie(8, 6, 1, 2, 3)));
        if (gif) std::ofstream(chemin_derive(mp4, "gif")) << "gif";
        std::ofstream(chemin_derive(mp4, "souris.json")) << "[]";
        int64_t id;
        {
            auto g = t.app->etat<AppState>().base.verrouiller();
            // The row goes straight into the database and is read back through lire_capture, so
            // the test holds the same Capture the commands see.
            id = *inserer_capture(**g, NouvelleLigne{Horloge::now(), mp4.string(), 8, 6, {}, "[]", "", 2500});
        }
        return *t.en_tache([&] { return lire_capture(*t.app, id); });
    }

    // Sums this id's rows in captures and in captures_fts. The total is 2 while the capture exists
    // and 0 once both rows are gone; any other value means the two tables disagree.
    int64_t lignes(int64_t id) {
        auto g = t.app->etat<AppState>().base.verrouiller();
        auto q = (*g)->preparer(
            "SELECT (SELECT count(*) FROM captures WHERE id = ?1) + "
            "(SELECT count(*) FROM captures_fts WHERE rowid = ?1)");
        q->lier(1, id);
        (void)q->pas();
        return q->entier(0);
    }

    Resultat<Reponse> appeler(const std::string& nom, Json args) { return t.appeler(nom, std::move(args)); }
};

// File name only, used to find a moved file inside a bin folder.
std::string nom(const std::string& chemin) { return fs::path(chemin).filename().string(); }

}  // namespace

TEST_F(FichiersCaptures, SupprimerDeplaceLesFichiersDansLaCorbeilleEtEffaceLesDeuxLignes) {
    const Capture image = stocker(test::image_motif(40, 30));
    // A file of the same name already in the bin is replaced.
    fs::create_directories(dossier / "corbeille");
    std::ofstream(dossier / "corbeille" / nom(image.rendu)) << "ancien";

    // A successful deletion replies with JSON null.
    auto r = appeler("captures_supprimer", {{"id", image.id}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(test::json_de(r), nullptr);
    EXPECT_EQ(lignes(image.id), 0);
    // The source, the rendered image and the thumbnail each move into the captures bin under their
    // own file names.
    for (const auto& f : {image.origine, image.rendu, image.vignette}) {
        EXPECT_FALSE(fs::exists(f)) << f;
        EXPECT_TRUE(fs::exists(dossier / "corbeille" / nom(f))) << f;
    }
    EXPECT_EQ(test::lire_octets(dossier / "corbeille" / nom(image.rendu)),
              test::lire_octets(dossier / "corbeille" / nom(image.origine)))
        << "the rendered image of a capture without edits is its source";
    // Exactly one change event follows the successful deletion.
    EXPECT_EQ(t.evenements.compter("captures://changee"), 1u);

    // Deleted twice: the second finds no row and moves nothing.
    auto encore = appeler("captures_supprimer", {{"id", image.id}});
    ASSERT_FALSE(encore);
    // rfind with position 0 returns 0 only when the message starts with the given text. Here the
    // missing row is reported with a colon and more detail, unlike the edit command's message.
    EXPECT_EQ(encore.error().rfind("Capture " + std::to_string(image.id) + " introuvable : ", 0), 0u) << encore.error();
    EXPECT_EQ(t.evenements.compter("captures://changee"), 1u);
}

TEST_F(FichiersCaptures, UneVideoVaDansLaCorbeilleDesVideosAvecSonGifEtSonJournal) {
    const Capture video = stocker_video(true);
    const Capture sans_rendu = stocker(test::image_motif(20, 10));
    // With its derived images removed by hand, this capture keeps only its source file.
    fs::remove(sans_rendu.rendu);
    fs::remove(sans_rendu.vignette);

    ASSERT_TRUE(appeler("captures_supprimer", {{"id", video.id}}));
    const fs::path mp4 = video.origine;
    // Every file sharing the video's base name goes to the bin inside the videos folder, and none
    // goes to the captures bin.
    for (const char* ext : {"mp4", "rendu.png", "vignette.png", "gif", "souris.json"}) {
        const fs::path f = chemin_derive(mp4, ext);
        EXPECT_FALSE(fs::exists(f)) << ext;
        EXPECT_TRUE(fs::exists(videos / "corbeille" / f.filename())) << ext;
    }
    EXPECT_FALSE(fs::exists(dossier / "corbeille" / mp4.filename()));
    EXPECT_EQ(lignes(video.id), 0);

    // Files removed by hand are skipped; the source still goes.
    ASSERT_TRUE(appeler("captures_supprimer", {{"id", sans_rendu.id}}));
    EXPECT_TRUE(fs::exists(dossier / "corbeille" / nom(sans_rendu.origine)));
    EXPECT_EQ(lignes(sans_rendu.id), 0);
}

TEST_F(FichiersCaptures, UnDeplacementQuiEchoueGardeLesLignes) {
    const Capture image = stocker(test::image_motif(40, 30));
    // A folder in the bin under the rendered image's name: renaming a file
    // over a folder fails.
    fs::create_directories(dossier / "corbeille" / nom(image.rendu) / "occupe");
    // supprimer_capture is run as a task directly, so the test sees its own error.
    auto r = t.en_tache([&] { return supprimer_capture(*t.app, image.id); });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().rfind("Déplacement de " + image.rendu + " vers la corbeille impossible : ", 0), 0u)
        << r.error();
    // Both rows remain after the failed move.
    EXPECT_EQ(lignes(image.id), 2);
    // The source went first and stays in the bin; the later files stay put.
    EXPECT_TRUE(fs::exists(dossier / "corbeille" / nom(image.origine)));
    EXPECT_TRUE(fs::exists(image.rendu));
    EXPECT_TRUE(fs::exists(image.vignette));
}

TEST_F(FichiersCaptures, CopierUneImageDonneSonRenduEtUneVideoSonFichier) {
    const Capture image = stocker(test::image_motif(40, 30));
    // The rendered image differs from the source once edited.
    const ImageRgba rendu = test::image_unie(40, 30, 200, 10, 10);
    ASSERT_TRUE(ecrire_png(image.rendu, rendu));
    ASSERT_TRUE(appeler("captures_copier", {{"id", image.id}}));
    // The clipboard receives the decoded image and also the file's own PNG bytes, so the file is
    // not encoded a second time.
    const auto copie = t.presse_papiers.contenu().image();
    ASSERT_TRUE(copie);
    EXPECT_EQ(copie->pixels, rendu.pixels);
    EXPECT_EQ(*t.presse_papiers.contenu().png, test::lire_octets(image.rendu)) << "the file's own bytes";

    const Capture video = stocker_video(false);
    ASSERT_TRUE(appeler("captures_copier", {{"id", video.id}}));
    // A video is copied as a reference to its source file.
    EXPECT_EQ(t.presse_papiers.contenu().fichier, fs::path(video.origine));

    fs::remove(image.rendu);
    auto absent = appeler("captures_copier", {{"id", image.id}});
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.error().rfind("Lecture de " + image.rendu + " impossible : ", 0), 0u) << absent.error();

    // Setting refus makes the fake clipboard reject the copy, and that reason ends the error text.
    t.presse_papiers.refus = "occupé";
    EXPECT_EQ(appeler("captures_copier", {{"id", video.id}}).error(),
              "Copie du fichier dans le presse-papiers impossible : occupé");
    EXPECT_EQ(appeler("captures_copier", {{"id", 999}}).error(), "Capture 999 introuvable.");
}

TEST_F(FichiersCaptures, CopierPlusieursDonneLeTexteDesCheminsEtLaListeDesFichiersQuiExistent) {
    const Capture a = stocker(test::image_motif(40, 30));
    const Capture video = stocker_video(false);
    const Capture b = stocker(test::image_motif(30, 20));
    fs::remove(b.rendu);

    // Ids are taken in the order sent. The text quotes every path and joins them with CRLF,
    // including b's missing rendered image, while the file list keeps only the files that exist,
    // still in request order.
    ASSERT_TRUE(appeler("captures_copier_plusieurs", {{"ids", {b.id, video.id, a.id}}}));
    auto contenu = t.presse_papiers.contenu();
    EXPECT_EQ(contenu.texte, "\"" + b.rendu + "\"\r\n\"" + video.origine + "\"\r\n\"" + a.rendu + "\"");
    EXPECT_EQ(contenu.fichiers, (std::vector<fs::path>{video.origine, a.rendu}));
    // The copy count is taken before the refused calls, so the test can see that neither one
    // touched the clipboard.
    const int copies = t.presse_papiers.copies();

    // One unknown id anywhere: its error, and the clipboard untouched.
    EXPECT_EQ(appeler("captures_copier_plusieurs", {{"ids", {a.id, 999}}}).error(), "Capture 999 introuvable.");
    EXPECT_EQ(appeler("captures_copier_plusieurs", {{"ids", Json::array()}}).error(), "Aucune capture choisie.");
    EXPECT_EQ(t.presse_papiers.copies(), copies);

    // No file left to list: the text stays, the command fails.
    fs::remove(a.rendu);
    EXPECT_EQ(appeler("captures_copier_plusieurs", {{"ids", {a.id}}}).error(),
              "Copie des captures dans le presse-papiers impossible : aucun des fichiers ne s'ouvre");
    EXPECT_EQ(t.presse_papiers.contenu().texte, "\"" + a.rendu + "\"");
}

TEST_F(FichiersCaptures, MontrerUnFichierEtLeMenuDeLaCapture) {
    const Capture image = stocker(test::image_motif(40, 30));
    const Capture video = stocker_video(false);
    ASSERT_TRUE(appeler("captures_montrer", {{"id", image.id}}));
    ASSERT_TRUE(appeler("captures_montrer", {{"id", video.id}}));
    // An image is shown through its rendered file and a video through its source, in the order of
    // the calls.
    EXPECT_EQ(explorateur.montres(), (std::vector<fs::path>{image.rendu, video.origine}));

    fs::remove(image.rendu);
    auto absent = appeler("captures_montrer", {{"id", image.id}});
    ASSERT_FALSE(absent);
    // A missing rendered file is reported under the file-manager message.
    EXPECT_EQ(absent.error().rfind("Ouverture du gestionnaire de fichiers impossible : ", 0), 0u) << absent.error();

    // The context menu: one item, shown even for an unknown id; its choice
    // reports the failure on captures://erreur.
    test::MenusFaux menus;
    t.app->definir_menus(menus);
    ASSERT_TRUE(appeler("captures_menu", {{"id", 999}}));
    ASSERT_EQ(menus.dernier_popup.size(), 1u);
    // The item id carries the capture id after the @ sign, and choosing the item acts on that id,
    // as the error naming 999 shows.
    EXPECT_EQ(menus.dernier_popup[0].id, "capture-menu-montrer@999");
    EXPECT_EQ(menus.dernier_popup[0].libelle, "Afficher dans le gestionnaire de fichiers");
    // The chosen item is handled asynchronously, so the test waits for the error event rather than
    // for a return value.
    traiter_menu(*t.app, menus.dernier_popup[0].id);
    ASSERT_TRUE(test::attendre_que([&] { return t.evenements.compter("captures://erreur") == 1; }));
    // The event's payload is the plain error text.
    EXPECT_EQ(t.evenements.emis().back().charge, "Capture 999 introuvable.");

    // Through the menu, a missing file is reported the same way.
    traiter_menu(*t.app, "capture-menu-montrer@" + std::to_string(image.id));
    ASSERT_TRUE(test::attendre_que([&] { return t.evenements.compter("captures://erreur") == 2; }));
    EXPECT_EQ(t.evenements.emis().back().charge.get<std::string>().rfind(
                  "Ouverture du gestionnaire de fichiers impossible : ", 0),
              0u);
}
