// The text-recognition worker over a real database and real PNG files.
#include "captures/lecture_texte.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "contexte/app_state.hpp"
#include "captures/fichiers_capture.hpp"
#include "captures/lecteur_chaud.hpp"
#include "captures/lignes_capture.hpp"
#include "captures/stockage.hpp"
#include "captures/texte.hpp"
#include "faux/application_test.hpp"
#include "faux/lecteur_texte_faux.hpp"
#include "outils/images.hpp"
#include "outils/processus.hpp"
#include "outils/rendu_texte.hpp"

using namespace pixomare;
using namespace std::chrono_literals;

namespace {

// Shared fixture: an application with a captures folder, the text-reading channel, a fake reader
// and a hand-driven clock. Tests store captures, start the worker and poll the database until
// texts appear.
struct LectureTexte : ::testing::Test {
    test::ApplicationDeTest t;
    std::filesystem::path dossier = t.dossier / "Captures";
    EtatCaptures& etat = t.avec_captures(dossier);
    CanalLectureTexte& canal = t.app->etats().enregistrer<CanalLectureTexte>();
    // Kept outside the worker so that the test reads what it was given.
    std::shared_ptr<test::LecteurTexteFaux> faux = std::make_shared<test::LecteurTexteFaux>();
    // Milliseconds since the steady clock's epoch. outils_faux reads it on each call, so a test
    // moves time by assigning to it.
    std::atomic<int64_t> horloge_ms{0};

    // The fake answers "lu WxH", which lets a test tell which stored text came from which image.
    LectureTexte() {
        // Each image is answered with its own size, so the order shows.
        faux->reponse = [](const ImageRgba& im) -> Resultat<std::vector<std::string>> {
            return std::vector<std::string>{"lu " + std::to_string(im.largeur) + "x" + std::to_string(im.hauteur)};
        };
    }

    OutilsLectureTexte outils_faux() {
        OutilsLectureTexte o;
        // Each load creates a new Relais around the same fake. Its recorded sizes therefore
        // accumulate across workers and passes.
        o.lecteur = [f = faux]() -> Resultat<std::unique_ptr<LecteurTexte>> {
            return std::unique_ptr<LecteurTexte>(new Relais(f));
        };
        // Captures this, so the tools must not outlive the fixture.
        o.horloge = [this] {
            return std::chrono::steady_clock::time_point(std::chrono::milliseconds(horloge_ms.load()));
        };
        return o;
    }

    // Hands the images to the shared fake.
    struct Relais final : LecteurTexte {
        // Both calls forward to the shared fake.
        explicit Relais(std::shared_ptr<test::LecteurTexteFaux> f) : f(std::move(f)) {}
        uint32_t dimension_max() const override { return f->dimension_max(); }
        Resultat<std::vector<std::string>> lire_lignes(const ImageRgba& im) override { return f->lire_lignes(im); }
        std::shared_ptr<test::LecteurTexteFaux> f;
    };

    // Saves a capture through enregistrer_capture inside t.en_tache. A stored text marks the
    // capture as already read. Returns 0 when saving fails, after the failure has been reported.
    int64_t stocker(ImageRgba image, std::optional<std::string> texte = std::nullopt) {
        NouvelleCapture n;
        n.image = std::make_shared<const ImageRgba>(std::move(image));
        n.contexte = {"HDMI-1", "Notes", "gedit", 1.0};
        n.texte = std::move(texte);
        auto r = t.en_tache([&] { return enregistrer_capture(*t.app, std::move(n)); });
        EXPECT_TRUE(r) << r.error();
        return r ? r->capture.id : 0;
    }

    // A finished video's row: its text is '' from the start.
    int64_t inserer_video() {
        // Inserts the row directly, holding the database lock, so the row never passes through the
        // capture-saving path.
        auto g = t.app->etat<AppState>().base.verrouiller();
        NouvelleLigne l{Horloge::now(), (t.dossier / "video.mp4").string(), 64, 48, {}, "[]", std::string(), 1000};
        return *inserer_capture(**g, l);
    }

    // The captures table is keyed by id and captures_fts by rowid. Returns nullopt when no row
    // matches, otherwise the column, which may itself be NULL.
    std::optional<std::string> texte(int64_t id, const char* table = "captures") {
        auto g = t.app->etat<AppState>().base.verrouiller();
        const std::string sql = std::string("SELECT texte FROM ") + table + " WHERE " +
                                (std::string(table) == "captures" ? "id" : "rowid") + " = ?1";
        auto q = (*g)->preparer(sql);
        q->lier(1, id);
        if (!*q->pas()) return std::nullopt;
        return q->texte_ou_nul(0);
    }

    size_t changees() { return t.evenements.compter("captures://changee"); }

    // Every pass asked for so far has ended.
    bool au_repos() {
        // Polls until the channel reports that no pass is running or pending.
        return test::attendre_que([&] { return canal.au_repos(); });
    }

    // True once every listed capture has a non-null text, or false if waiting times out.
    bool lu(std::initializer_list<int64_t> ids) {
        return test::attendre_que([&] {
            for (auto id : ids)
                if (!texte(id)) return false;
            return true;
        });
    }
};

}  // namespace

// Only the three captures stored without text signalled the channel; the capture stored with text
// and the video row did not.
TEST_F(LectureTexte, AuDemarrageLitToutesLesCapturesSansTexteDeLaPlusRecenteALaPlusAncienne) {
    const int64_t a = stocker(test::image_unie(50, 40, 255, 255, 255));
    const int64_t video = inserer_video();
    const int64_t b = stocker(test::image_unie(60, 40, 255, 255, 255));
    const int64_t zone = stocker(test::image_unie(90, 40, 255, 255, 255), "déjà lu");
    const int64_t c = stocker(test::image_unie(70, 40, 255, 255, 255));
    // Stored before the worker started: nobody woke it.
    EXPECT_EQ(canal.envois(), 3u);

    demarrer_lecture_texte(*t.app, outils_faux());
    ASSERT_TRUE(lu({a, b, c}));
    using Tailles = std::vector<std::pair<uint32_t, uint32_t>>;
    // Sizes 70, 60 and 50 show that the pass reads the newest capture first.
    EXPECT_EQ(faux->tailles(), (Tailles{{70, 40}, {60, 40}, {50, 40}}));
    EXPECT_EQ(texte(c), "lu 70x40");
    EXPECT_EQ(texte(c, "captures_fts"), "lu 70x40");
    EXPECT_EQ(texte(a, "captures_fts"), "lu 50x40");
    EXPECT_EQ(texte(video), "");
    EXPECT_EQ(texte(zone), "déjà lu");

    // A second start changes nothing: there is one worker.
    demarrer_lecture_texte(*t.app, outils_faux());
    canal.envoyer();
    ASSERT_TRUE(au_repos());
    EXPECT_EQ(faux->tailles().size(), 3u);
}

// Uses the default tools, so this test depends on a real recognition model and allows 60 seconds
// for each read.
TEST_F(LectureTexte, UnReveilApresUneNouvelleCaptureLaLitAvecLeVraiLecteur) {
    t.env.variables["LANG"] = "fr_FR.UTF-8";
    const int64_t premiere = stocker(test::image_de_texte("Première capture", 32, 24));
    demarrer_lecture_texte(*t.app);
    ASSERT_TRUE(test::attendre_que([&] { return texte(premiere).has_value(); }, 60s));
    EXPECT_EQ(texte(premiere), "Première capture");
    // Once the first pass ended, only the wake-up can start another.
    ASSERT_TRUE(au_repos());
    const int64_t id = stocker(test::image_de_texte("Éléphant à l'école\nGarçon très âgé", 32, 24));
    ASSERT_TRUE(test::attendre_que([&] { return texte(id).has_value(); }, 60s));
    EXPECT_EQ(texte(id), "Éléphant à l'école\nGarçon très âgé");
    // One change event per capture read, two in all.
    ASSERT_TRUE(test::attendre_que([&] { return changees() == 2; }));

    // The index finds it by a word without its accents.
    auto g = t.app->etat<AppState>().base.verrouiller();
    // The unaccented word matches the stored "Éléphant", so the index folds accents.
    auto q = (*g)->preparer("SELECT rowid FROM captures_fts WHERE captures_fts MATCH 'texte:elephant'");
    ASSERT_TRUE(*q->pas());
    EXPECT_EQ(q->entier(0), id);
}

// The unreadable file is never handed to the reader. Its text is still set to an empty string,
// which keeps it out of later passes.
TEST_F(LectureTexte, UneImageIllisibleGardeLeTexteVideEtNEstPasRelue) {
    const int64_t illisible = stocker(test::image_unie(50, 40, 255, 255, 255));
    const int64_t bonne = stocker(test::image_unie(60, 40, 255, 255, 255));
    // The source image replaced by bytes that are no image.
    {
        auto g = t.app->etat<AppState>().base.verrouiller();
        auto q = (*g)->preparer("SELECT fichier FROM captures WHERE id = ?1");
        q->lier(1, illisible);
        ASSERT_TRUE(*q->pas());
        // Truncates the capture's source file and fills it with text that is not an image.
        std::ofstream(chemin_capture(dossier, q->texte(0)), std::ios::trunc) << "pas une image";
    }
    demarrer_lecture_texte(*t.app, outils_faux());
    ASSERT_TRUE(lu({illisible, bonne}));
    EXPECT_EQ(texte(illisible), "");
    EXPECT_EQ(texte(illisible, "captures_fts"), "");
    EXPECT_EQ(texte(bonne), "lu 60x40");

    canal.envoyer();
    ASSERT_TRUE(au_repos());
    // After a further wake-up the fake still holds one image, so neither capture was read again.
    EXPECT_EQ(faux->tailles().size(), 1u);
}

// The trigger makes every update of texte fail. The failed write leaves the text NULL but must not
// trigger an immediate retry.
TEST_F(LectureTexte, UnTexteQuiNeSEnregistrePasResteNulSansBoucler) {
    {
        auto g = t.app->etat<AppState>().base.verrouiller();
        ASSERT_TRUE(
            (*g)->executer("CREATE TRIGGER refus BEFORE UPDATE OF texte ON captures "
                           "BEGIN SELECT RAISE(ABORT, 'refusé'); END"));
    }
    const int64_t id = stocker(test::image_unie(50, 40, 255, 255, 255));
    demarrer_lecture_texte(*t.app, outils_faux());
    // Read once, then the pass ended: no second reading until a wake-up.
    ASSERT_TRUE(au_repos());
    EXPECT_EQ(faux->tailles().size(), 1u);
    EXPECT_FALSE(texte(id));
    EXPECT_EQ(texte(id, "captures_fts"), "");
    // A text that could not be saved raises no change event.
    EXPECT_EQ(changees(), 0u);

    {
        auto g = t.app->etat<AppState>().base.verrouiller();
        ASSERT_TRUE((*g)->executer("DROP TRIGGER refus"));
    }
    // With the trigger gone, only this wake-up starts a new pass, and it reads the capture a
    // second time.
    canal.envoyer();
    ASSERT_TRUE(lu({id}));
    EXPECT_EQ(faux->tailles().size(), 2u);
    EXPECT_EQ(texte(id), "lu 50x40");
}

// Change events are rate-limited using the injected clock. While the clock stands still, the first
// text of a pass is announced, later ones are held, and one event flushes them when the pass ends.
TEST_F(LectureTexte, AuPlusUneAnnonceParSecondePuisUneEnFinDePasse) {
    const int64_t a = stocker(test::image_unie(50, 40, 255, 255, 255));
    const int64_t b = stocker(test::image_unie(60, 40, 255, 255, 255));
    const int64_t c = stocker(test::image_unie(70, 40, 255, 255, 255));
    horloge_ms = 10'000;
    demarrer_lecture_texte(*t.app, outils_faux());
    ASSERT_TRUE(lu({a, b, c}));
    // One after the first text, one when the pass ends; none in between.
    ASSERT_TRUE(au_repos());
    EXPECT_EQ(changees(), 2u);

    // 999 ms after the first announcement: held, then flushed at the end.
    horloge_ms = 10'999;
    // Set 999 ms after the 10 000 ms announcement, so the new text is held and announced only at
    // the end of its pass.
    const int64_t d = stocker(test::image_unie(80, 40, 255, 255, 255));
    ASSERT_TRUE(lu({d}));
    ASSERT_TRUE(test::attendre_que([&] { return changees() == 3; }));

    // A whole second later: announced at once, nothing held back.
    horloge_ms = 11'000;
    // At 11 000 ms the text is announced immediately, and the count rises by exactly one to 4.
    const int64_t e = stocker(test::image_unie(90, 40, 255, 255, 255));
    ASSERT_TRUE(lu({e}));
    ASSERT_TRUE(au_repos());
    EXPECT_EQ(changees(), 4u);
}

// A failing loader returns its error and caches nothing. The later concurrent calls load once
// between them and share one reader, and moteurs drops to 1 while the recording predicate holds.
TEST(LecteurTexteChaud, SeChargeUneFoisPourTousEtNePrendQuUnMoteurPendantUnEnregistrement) {
    std::atomic<int> ouvertures{0};
    std::atomic<bool> echoue{true}, enregistre{false};
    LecteurTexteChaud chaud(
        [&]() -> Resultat<std::unique_ptr<LecteurTexte>> {
            ++ouvertures;
            if (echoue) return Erreur("aucun modèle");
            return std::unique_ptr<LecteurTexte>(new test::LecteurTexteFaux);
        },
        [&] { return enregistre.load(); });
    // A failed load is not kept: the next caller tries again.
    EXPECT_EQ(chaud.obtenir().error(), "aucun modèle");
    echoue = false;
    std::vector<std::shared_ptr<LecteurTexte>> obtenus(4);
    std::vector<std::thread> fils;
    for (auto& o : obtenus) fils.emplace_back([&chaud, &o] { o = *chaud.obtenir(); });
    for (auto& f : fils) f.join();
    // One failed opening plus exactly one successful opening, even with four threads calling at
    // the same time.
    EXPECT_EQ(ouvertures, 2);
    for (const auto& o : obtenus) EXPECT_EQ(o, obtenus[0]);

    // Outside a recording, the engine count follows hardware_concurrency, with at least 1 when
    // that reports 0.
    EXPECT_EQ(chaud.moteurs(), std::max(1u, std::thread::hardware_concurrency()));
    enregistre = true;
    EXPECT_EQ(chaud.moteurs(), 1u);
}
