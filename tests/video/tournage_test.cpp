/*
 * Tests starting, abandoning and finishing a recording, using fake encoders, a fake capture
 * source, a sound launcher and a clock, and tests writing the mouse log. `Banc` wires a temporary
 * folder and the fakes into `MediaTournage` and starts with `demarrer_encodeur_et_capture`.
 * `Filme` adds a fake clock, shared effect state holding the mouse journal, and a save callback
 * that keeps the finished video. A started `TournageDemarre` is consumed either by
 * `abandonner_enregistrement` or by `encoder_enregistrement`, so each is called once.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "faux/media_faux.hpp"
#include "video/abandon_tournage.hpp"
#include "video/demarrage_tournage.hpp"
#include "video/fin_tournage.hpp"
#include "video/journal_souris.hpp"

namespace pixomare {
namespace {

namespace fs = std::filesystem;

struct Dossier {
    // The process id and test name keep concurrent runs and tests from sharing a folder.
    fs::path chemin = fs::temp_directory_path() / ("pixomare-tournage-" + std::to_string(::getpid()) + "-" +
                                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Dossier() { fs::create_directories(chemin); }
    ~Dossier() {
        std::error_code e;
        // Owner permissions are restored before removal so that a test that narrowed them can
        // still be cleaned. Errors go into `e` so the destructor never throws.
        fs::permissions(chemin, fs::perms::owner_all, e);
        fs::remove_all(chemin, e);
    }
};

std::string lire(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A sound thread that reports nothing and ends at once, or never reports.
LanceurSon son_muet_sans_rapport() {
    // The promise is taken by value and destroyed without a value ever being set.
    return [](std::shared_ptr<EtatMoteur>, const Reglages&, std::promise<std::vector<std::string>>) {
        return std::thread([] {});
    };
}

struct Banc {
    Dossier dossier;
    test::FabriqueEncodeursFausse encodeurs;
    test::SourceCaptureFausse captures;
    MediaTournage media{encodeurs, captures, lanceur_son_muet()};
    LancementTournage lancement;
    Banc() {
        lancement.chemin = dossier.chemin / "2026-12" / "video.mp4";
        lancement.origine_ecran = {1920, 0};
        // A 1280x720 zone at (100,50) on a screen whose origin is x 1920.
        lancement.zone = {100, 50, 1280, 720};
    }
    TournageDemarre demarrer() {
        auto r = demarrer_encodeur_et_capture(lancement, media);
        EXPECT_TRUE(r) << (r ? "" : r.error());
        return std::move(*r);
    }
};

// The encoder profile takes the zone size, 2 Mbit/s video and 48 kHz audio. Capture gets the
// screen origin and the zone offset separately, with the cursor on. Starting launches two threads,
// and abandoning stops capture and abandons the encoder.
TEST(DemarrageTournage, OuvreEncodeurEtCaptureAvecLesReglages) {
    Banc b;
    auto d = b.demarrer();
    EXPECT_TRUE(fs::is_directory(b.dossier.chemin / "2026-12"));
    ASSERT_TRUE(b.encodeurs.profil);
    EXPECT_EQ(b.encodeurs.profil->largeur, 1280u);
    EXPECT_EQ(b.encodeurs.profil->hauteur, 720u);
    EXPECT_EQ(b.encodeurs.profil->debit_video, 2'000'000u);
    EXPECT_EQ(b.encodeurs.profil->frequence, 48'000u);
    ASSERT_TRUE(b.captures.reglages);
    EXPECT_EQ(b.captures.reglages->x_ecran, 1920);
    EXPECT_EQ(b.captures.reglages->x, 100u);
    EXPECT_EQ(b.captures.reglages->hauteur, 720u);
    EXPECT_TRUE(b.captures.reglages->curseur);
    EXPECT_TRUE(d.notes.empty());
    EXPECT_EQ(d.tournage.fils.fils.size(), 2u);
    abandonner_enregistrement(std::move(d.tournage));
    EXPECT_TRUE(b.captures.arretee);
    EXPECT_TRUE(b.encodeurs.journal->abandonne);
}

TEST(DemarrageTournage, SonSansRapportDonneLaNoteMuette) {
    Banc b;
    b.media.lancer_son = son_muet_sans_rapport();
    // With a 50 ms wait and no report, starting still succeeds and adds the silent note.
    b.lancement.attente_son = std::chrono::milliseconds(50);
    auto d = b.demarrer();
    EXPECT_EQ(d.notes, std::vector<std::string>{"sans son (périphériques muets)"});
    abandonner_enregistrement(std::move(d.tournage));
}

// Steps run in order: folder, then encoder, then capture. A refused encoder means capture is never
// configured. A refused capture abandons the already open encoder and deletes the file, which is
// written beforehand to prove the deletion. A folder that cannot be created stops before the
// encoder.
TEST(DemarrageTournage, EchecsDesEtapes) {
    {
        Banc b;
        b.encodeurs.refus = "x264 absent";
        auto r = demarrer_encodeur_et_capture(b.lancement, b.media);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "Encodeur vidéo impossible à ouvrir : x264 absent");
        EXPECT_FALSE(b.captures.reglages);
    }
    {
        Banc b;
        b.captures.refus = "XShm refusé";
        std::ofstream(b.dossier.chemin / "2026-12" / "video.mp4") << "début";
        auto r = demarrer_encodeur_et_capture(b.lancement, b.media);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "Capture de l'écran impossible à lancer : XShm refusé");
        EXPECT_TRUE(b.encodeurs.journal->abandonne);
        EXPECT_FALSE(b.encodeurs.journal->termine);
        EXPECT_FALSE(fs::exists(b.lancement.chemin));
    }
    {
        Banc b;
        // A regular file where a folder is needed makes directory creation fail.
        std::ofstream(b.dossier.chemin / "fichier") << "x";
        b.lancement.chemin = b.dossier.chemin / "fichier" / "video.mp4";
        auto r = demarrer_encodeur_et_capture(b.lancement, b.media);
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().starts_with("Création de " + (b.dossier.chemin / "fichier").string() + " impossible : "))
            << r.error();
        EXPECT_FALSE(b.encodeurs.profil);
    }
}

// A started recording on a fake clock that has filmed `secondes`.
struct Filme : Banc {
    test::HorlogeFausse horloge;
    TournageDemarre d;
    EffetsPartages effets = std::make_shared<Verrou<EtatEffets>>();
    std::optional<VideoTerminee> video;
    fs::path chemin_recu;
    EnregistrerVideo enregistrer = [this](VideoTerminee v, const fs::path& p) -> Resultat<void> {
        video = std::move(v);
        chemin_recu = p;
        return {};
    };

    explicit Filme(bool image = true) {
        // With `avance` off, time moves only when `ns` is set, so durations are exact.
        horloge.avance = false;
        b_journal()->horloge = &horloge;
        lancement.horloge = horloge.horloge();
        lancement.zone = {0, 0, 64, 32};
        d = demarrer();
        // Effects start 500 ms before the clock's start. Journal times are relative to this, which
        // is why the cases add 0.5 s.
        effets->verrouiller_malgre_poison()->debut = horloge.debut - std::chrono::milliseconds(500);
        if (image) {
            // One uniform 64x32 frame. Its result must be a success holding false.
            auto r = captures.recepteur->recevoir({1920, 1080, test::trame_unie(64, 32, 0, 0, 255)});
            EXPECT_TRUE(r && !*r);
        }
    }
    std::shared_ptr<test::JournalEncodeur> b_journal() { return encodeurs.journal; }
    EtatMoteur& moteur() { return *d.tournage.moteur; }
    // Sets the clock to `secondes` and finishes. It moves `d.tournage` out, so call it only once.
    Resultat<void> finir(double secondes) {
        horloge.ns = static_cast<int64_t>(secondes * 1e9);
        return encoder_enregistrement(std::move(d.tournage), effets, enregistrer);
    }
};

// The journal fields are time, x, y, button code and gesture code. Subtracting 0.5 s: 0.2 falls
// before the start and is dropped, 0.5 → 0 ms, 2.03 → 1530 ms, 2.5 → 2000 ms. Coordinates round,
// so 12.4 → 12, -3.4 → -3, 40.5 → 41. A move shows a null button. Three seconds give 90 frames
// from one received image and 144000 samples at 48 kHz.
TEST(FinTournage, TermineLaVideoEtEcritLeJournal) {
    Filme f;
    f.effets->verrouiller_malgre_poison()->journal = {
        {0.2, 1.0f, 1.0f, 0, 0},    // before the first frame: dropped
        {0.5, 12.4f, -3.4f, 2, 0},  // a move: no button, whatever the code
        {2.03, 40.5f, 22.0f, 0, 1},
        {2.5, 40.0f, 22.0f, 1, 2},
    };
    ASSERT_TRUE(f.finir(3.0));
    ASSERT_TRUE(f.video);
    EXPECT_EQ(f.video->duree_ms, 3000);
    EXPECT_EQ(f.video->largeur, 64u);
    EXPECT_EQ(f.video->hauteur, 32u);
    ASSERT_TRUE(f.video->image);
    EXPECT_EQ(f.video->image->pixels[0], 255);
    EXPECT_EQ(f.chemin_recu, f.lancement.chemin);
    EXPECT_TRUE(f.encodeurs.journal->termine);
    EXPECT_FALSE(f.encodeurs.journal->abandonne);
    EXPECT_EQ(f.encodeurs.journal->images.size(), 90u);
    EXPECT_EQ(f.encodeurs.journal->echantillons_son, 144'000u);
    EXPECT_TRUE(f.captures.arretee);
    EXPECT_EQ(
        lire(f.dossier.chemin / "2026-12" / "video.souris.json"),
        R"({"evenements":[{"bouton":null,"geste":"bouge","ms":0,"x":12,"y":-3},)"
        R"({"bouton":"gauche","geste":"appui","ms":1530,"x":41,"y":22},)"
        R"({"bouton":"droit","geste":"relache","ms":2000,"x":40,"y":22}],"version":1,"zone":{"hauteur":32,"largeur":64}})");
}

// With no frame received, finishing abandons the encoder, deletes the file and never calls the
// save callback.
TEST(FinTournage, RienFilmeNeLaisseAucunFichier) {
    Filme f(false);
    std::ofstream(f.lancement.chemin) << "début";
    auto r = f.finir(2.0);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Aucune image n'est arrivée de l'écran : rien n'a été filmé.");
    EXPECT_FALSE(fs::exists(f.lancement.chemin));
    EXPECT_TRUE(f.encodeurs.journal->abandonne);
    EXPECT_FALSE(f.video);
}

TEST(FinTournage, ErreurDuMoteurAbandonneSansTerminer) {
    Filme f;
    std::ofstream(f.lancement.chemin) << "début";
    // A noted engine error takes precedence: its text is returned as is and the encoder is
    // abandoned.
    noter_erreur_moteur(f.moteur(), "Image : serveur X perdu");
    auto r = f.finir(2.0);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Image : serveur X perdu");
    EXPECT_TRUE(f.encodeurs.journal->abandonne);
    EXPECT_FALSE(f.encodeurs.journal->termine);
    EXPECT_FALSE(fs::exists(f.lancement.chemin));
}

TEST(FinTournage, FinDEncodageRefusee) {
    Filme f;
    std::ofstream(f.lancement.chemin) << "début";
    // The fake refuses the finish. The error gets a prefix and the file is removed.
    f.encodeurs.journal->refus_fin = "disque plein";
    auto r = f.finir(1.0);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Fin de l'encodage impossible : disque plein");
    EXPECT_FALSE(fs::exists(f.lancement.chemin));
}

// One closed pause from 1 to 2 and one open pause from 3. Finishing at 5 leaves 1 + 1 = 2 s
// active, so 60 frames. Events on or inside a pause are dropped. The event exactly at the closed
// pause's end is kept and moved back by its 1 s length, giving 1000 ms.
TEST(FinTournage, ArretPendantUnePause) {
    Filme f;
    f.moteur().pauses.verrouiller_malgre_poison()->intervalles = {{1.0, 2.0}};
    f.moteur().pauses.verrouiller_malgre_poison()->debut_pause = 3.0;
    f.effets->verrouiller_malgre_poison()->journal = {
        {0.5 + 1.0, 0, 0, 0, 1},  // at the closed pause's start: dropped
        {0.5 + 2.0, 0, 0, 0, 2},  // at its end: kept, moved back
        {0.5 + 3.0, 0, 0, 0, 1},  // inside the open pause: dropped
    };
    ASSERT_TRUE(f.finir(5.0));
    EXPECT_EQ(f.video->duree_ms, 2000);
    EXPECT_EQ(f.encodeurs.journal->images.size(), 60u);
    EXPECT_EQ(
        lire(f.dossier.chemin / "2026-12" / "video.souris.json"),
        R"({"evenements":[{"bouton":"gauche","geste":"relache","ms":1000,"x":0,"y":0}],"version":1,"zone":{"hauteur":32,"largeur":64}})");
}

TEST(FinTournage, JournalImpossibleNEmpechePasLaVideo) {
    Filme f;
    // A folder in the log's place: the rename onto it fails, whoever runs.
    const auto journal = f.dossier.chemin / "2026-12" / "video.souris.json";
    fs::create_directories(journal / "plein");
    ASSERT_TRUE(f.finir(1.0));
    EXPECT_TRUE(f.video);
    EXPECT_TRUE(fs::is_directory(journal / "plein"));
    // The only entry left is the blocking folder, so no temporary file from the failed write
    // remains.
    for (const auto& e : fs::directory_iterator(f.dossier.chemin / "2026-12"))
        EXPECT_TRUE(e.path().filename() == "video.souris.json") << e.path();
}

TEST(JournalSouris, SansEvenementGardeVersionEtZone) {
    EXPECT_EQ(texte_journal_souris({}, {0, 0, 1280, 720}),
              R"({"evenements":[],"version":1,"zone":{"hauteur":720,"largeur":1280}})");
    // The log path replaces the ".mp4" extension with ".souris.json".
    EXPECT_EQ(chemin_journal_souris("/v/2026-12/20261217-120000-000.mp4"),
              fs::path("/v/2026-12/20261217-120000-000.souris.json"));
}

TEST(JournalSouris, ArrondisEtBornes) {
    const InstantVideo h{};
    const std::vector<EvenementSouris> journal{
        {1.0, -0.5f, 0.5f, 0, 1},           // halves away from zero
        {1.5, std::nanf(""), 3e10f, 7, 1},  // NaN gives 0, beyond int32 saturates, unknown button null
        {2.0, 0, 0, 0, 0},                  // exactly at the end: kept
        {2.0005, 0, 0, 0, 0},               // after the end
    };
    // Both instants are equal and there are no pauses, so event times map straight to ms up to the
    // 2000 ms end.
    const auto e = evenements_journal(journal, h, h, {}, 2000);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].x, -1);
    EXPECT_EQ(e[0].y, 1);
    EXPECT_EQ(e[1].x, 0);
    EXPECT_EQ(e[1].y, 2147483647);
    EXPECT_FALSE(e[1].bouton);
    EXPECT_EQ(e[2].ms, 2000);
}

}  // namespace
}  // namespace pixomare
