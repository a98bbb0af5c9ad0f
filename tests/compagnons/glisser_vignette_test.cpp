/*
 * Tests the "vignette_glisser" command, which drags a capture's file out of the "vignettes" window
 * through a fake drag source, offering the thumbnail's bytes as the preview. The command answers
 * only once the drag ends, with whether it was dropped and how long it lasted. Before each test,
 * the fixture saves a 64×48 pattern capture in a task. Tests then steer the outcome through the
 * fake's fields (issue, abandonner, en_cours) or by editing the capture's database row. The last
 * test calls lancer_glisser and attendre_glisser directly with no drag source.
 */
#include "compagnons/glisser_vignette.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "application/commandes/enregistrement.hpp"
#include "captures/stockage.hpp"
#include "faux/application_test.hpp"
#include "faux/glisser_fichier_faux.hpp"
#include "outils/images.hpp"

using namespace pixomare;

namespace {

// Reads the whole file as raw bytes through stream iterators; a file that cannot be opened yields
// an empty vector.
std::vector<uint8_t> octets(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

struct GlisserVignette : ::testing::Test {
    test::ApplicationDeTest t;
    test::GlisserFichierFaux source;
    Capture capture;

    GlisserVignette() {
        t.avec_captures(t.dossier / "Captures");
        enregistrer_toutes_les_commandes(t.app->commandes());
        t.app->definir_glisser_fichier(source);
        // The capture is saved inside a task, and a failure throws, so no test runs against a
        // default-built Capture.
        auto r = t.en_tache([&] {
            NouvelleCapture n;
            n.image = std::make_shared<const ImageRgba>(test::image_motif(64, 48));
            return enregistrer_capture(*t.app, std::move(n));
        });
        if (!r) throw std::runtime_error(r.error());
        capture = r->capture;
    }

    // The third argument names the calling window; the tests expect this label to reach the drag
    // source unchanged.
    Resultat<Reponse> glisser(Json id) { return t.appeler("vignette_glisser", {{"id", std::move(id)}}, "vignettes"); }
    void sql(const std::string& requete) {
        // Runs raw SQL while holding the database lock, so tests can reshape a capture row
        // directly.
        ASSERT_TRUE((*t.app->etat<AppState>().base.verrouiller())->executer(requete));
    }
};

}  // namespace

TEST_F(GlisserVignette, UneImageOffreSonRenduAvecSaVignetteEnApercu) {
    const auto r = glisser(capture.id);
    ASSERT_TRUE(r) << r.error();
    const auto reponse = test::json_de(r);
    // The answer is ordered: "depose" must be its first key, with "dureeMs" beside it.
    EXPECT_EQ(reponse.begin().key(), "depose");
    EXPECT_EQ(reponse.at("depose"), true);
    EXPECT_TRUE(reponse.at("dureeMs").is_number_unsigned());
    ASSERT_EQ(source.appels.size(), 1u);
    EXPECT_EQ(source.appels[0].label, "vignettes");
    EXPECT_EQ(source.appels[0].fichier, capture.rendu) << "never the source image or the thumbnail";
    EXPECT_EQ(source.appels[0].apercu, octets(capture.vignette));

    // Escape or a refused drop: the same drag, not dropped; each drag its own outcome.
    source.issue = false;
    // A second drag of the same capture gets its own outcome from the fake and adds a second
    // recorded call.
    EXPECT_EQ(test::json_de(glisser(capture.id)).at("depose"), false);
    EXPECT_EQ(source.appels.size(), 2u);
}

TEST_F(GlisserVignette, UneVideoOffreSonFichier) {
    const auto video = t.dossier / "videos" / "film.mp4";
    std::filesystem::create_directories(video.parent_path());
    std::ofstream(video) << "mp4";
    // A thumbnail that does not decode still drags, without a picture.
    std::ofstream(video.parent_path() / "film.vignette.png") << "pas une image";
    // With duree_ms set and fichier pointing at the mp4, the drag offers that file instead of the
    // render; the preview is the thumbnail beside it, named from the video's stem.
    sql("UPDATE captures SET duree_ms = 5000, fichier = '" + video.string() +
        "' WHERE id = " + std::to_string(capture.id));
    ASSERT_TRUE(glisser(capture.id));
    ASSERT_EQ(source.appels.size(), 1u);
    EXPECT_EQ(source.appels[0].fichier, video);
    EXPECT_EQ(source.appels[0].apercu,
              (std::vector<uint8_t>{'p', 'a', 's', ' ', 'u', 'n', 'e', ' ', 'i', 'm', 'a', 'g', 'e'}));
}

TEST_F(GlisserVignette, LaDureeCompteDepuisLeDebutDuGlisserJusquaSaFin) {
    // With no outcome ready, the fake keeps the drag running until the test completes it through
    // en_cours.
    source.issue.reset();
    auto promesse = std::make_shared<std::promise<Resultat<Reponse>>>();
    auto futur = promesse->get_future();
    // Dispatched with a completion callback that fulfils the promise, so the test can tell whether
    // the answer came before the drop.
    ASSERT_TRUE(t.app->commandes().aiguiller(
        *t.app, AppelCommande{"vignette_glisser", {{"id", capture.id}}, "vignettes", [promesse](Resultat<Reponse> r) {
                                  promesse->set_value(std::move(r));
                              }}));
    while (!source.en_cours) t.boucle.pomper();
    // Waiting 60 ms before finishing the drag means the reported dureeMs must be at least 60.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_NE(futur.wait_for(std::chrono::milliseconds(0)), std::future_status::ready)
        << "the answer waits for the drop";
    source.en_cours(true);
    while (futur.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) t.boucle.pomper();
    const auto reponse = test::json_de(futur.get());
    EXPECT_EQ(reponse.at("depose"), true);
    EXPECT_GE(reponse.at("dureeMs").get<uint64_t>(), 60u);
}

TEST_F(GlisserVignette, Echecs) {
    EXPECT_EQ(glisser(999).error(), "Capture 999 introuvable.");
    // A non-integer id is refused before any lookup.
    EXPECT_FALSE(glisser(1.5));

    // An error from the drag source comes back prefixed with "Glisser impossible : ".
    source.issue = Resultat<bool>(Erreur("fichier absent"));
    EXPECT_EQ(glisser(capture.id).error(), "Glisser impossible : fichier absent");

    source.abandonner = true;
    EXPECT_EQ(glisser(capture.id).error(), "Le glisser s'est interrompu.");
    source.abandonner = false;

    // With the thumbnail gone, the command fails before the drag starts, so only the two earlier
    // failing drags are recorded.
    std::filesystem::remove(capture.vignette);
    const auto sans_vignette = glisser(capture.id);
    ASSERT_FALSE(sans_vignette);
    EXPECT_TRUE(sans_vignette.error().starts_with("Vignette illisible : ")) << sans_vignette.error();
    EXPECT_EQ(source.appels.size(), 2u) << "no drag without its thumbnail";
}

TEST(GlisserVignetteSansBureau, AucuneSourceDeGlisser) {
    test::ApplicationDeTest t;
    auto envoi = std::make_shared<std::promise<Resultat<FinGlisser>>>();
    auto attente = envoi->get_future();
    // A null drag source still resolves the promise, here with an error, so attendre_glisser
    // returns instead of blocking.
    lancer_glisser(nullptr, "vignettes", {}, envoi);
    const auto r = attendre_glisser(attente);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Glisser impossible : ")) << r.error();
}
