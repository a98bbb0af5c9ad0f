/*
 * Tests the render thread fil_rendu and the image receiver against a fake clock and a fake
 * encoder. It checks that frames go out at their due times with timestamps from horodatage_image,
 * that pauses push frames back, and how stops and encoder errors end rendering. It also checks
 * that the receiver starts the clock and keeps the first image as a thumbnail, and that the frame
 * pool reuses its buffers. Banc prepares the engine so rendering can begin at once: clock started,
 * a 16 × 16 zone, one recent image, and an encoder whose journal records each image with the fake
 * time it was sent.
 */
#include <gtest/gtest.h>

#include <thread>

#include "faux/media_faux.hpp"
#include "video/horaire_images.hpp"
#include "video/recepteur_images.hpp"
#include "video/rendu.hpp"

namespace pixomare {
namespace {

using test::HorlogeFausse;
using test::JournalEncodeur;

// An engine filming a 16 x 16 zone on a fake clock, its clock started and
// one image in hand, with a fake encoder.
struct Banc {
    HorlogeFausse horloge;
    std::shared_ptr<JournalEncodeur> journal = std::make_shared<JournalEncodeur>();
    std::shared_ptr<EtatMoteur> moteur = std::make_shared<EtatMoteur>();

    Banc() {
        // The journal reads the fake clock, so `envoyee_a` is in fake seconds since the start.
        journal->horloge = &horloge;
        moteur->horloge_video = horloge.horloge();
        moteur->zone = {0, 0, 16, 16};
        *moteur->encodeur.verrouiller_malgre_poison() = std::make_unique<test::EncodeurFaux>(journal);
        **moteur->horloge.verrouiller() = horloge.debut;
        *moteur->image_recente.verrouiller_malgre_poison() = test::trame_unie(16, 16, 1, 2, 3);
    }
    void rendre() { fil_rendu(moteur); }
};

// An end at 10 s gives frames 0 to 299, those with n / 30 below 10.
TEST(FilRendu, FinDixSecondesDonneTroisCentsImages) {
    Banc b;
    **b.moteur->fin.verrouiller() = 10.0;
    b.rendre();
    ASSERT_EQ(b.journal->images.size(), 300u);
    for (size_t n = 0; n < 300; ++n) {
        const auto& image = b.journal->images[n];
        ASSERT_EQ(image.horodatage, horodatage_image(n)) << n;
        // Made once due, never ahead, and within one sleep step of it.
        EXPECT_GE(image.envoyee_a + 1e-9, static_cast<double>(n) / 30) << n;
        EXPECT_LT(image.envoyee_a, static_cast<double>(n) / 30 + 0.0021) << n;
    }
    EXPECT_EQ(b.journal->images.back().horodatage, 99'666'666);
    // A normal end does not raise the stop flag.
    EXPECT_FALSE(b.moteur->arret);
}

TEST(FilRendu, LesPausesFermeesRepoussentLesImagesSansTrouDHorodatage) {
    Banc b;
    b.moteur->pauses.verrouiller_malgre_poison()->intervalles = {{10.0, 15.0}, {20.0, 21.0}};
    **b.moteur->fin.verrouiller() = 16.0;
    b.rendre();
    // An end of 16.0 gives 480 = 16 × 30 frames even though 6 s of pause push the last ones later.
    // The end is therefore matched against n / 30 and not against the pushed-back due time.
    ASSERT_EQ(b.journal->images.size(), 480u);
    for (auto [n, due] : {std::pair{299u, 299.0 / 30}, {300u, 15.0}, {420u, 19.0}, {450u, 21.0}}) {
        const auto& image = b.journal->images[n];
        EXPECT_EQ(image.horodatage, horodatage_image(n));
        EXPECT_GE(image.envoyee_a + 1e-9, due) << n;
        EXPECT_LT(image.envoyee_a, due + 0.0021) << n;
    }
    // Frame 300 waits until 15 s, yet its timestamp is still 100'000'000, so the pause leaves no
    // gap in the timestamps.
    EXPECT_EQ(b.journal->images[300].horodatage, 100'000'000);
}

TEST(FilRendu, UnArretEnPauseFaitLesImagesDuesEtFinitSansAttendre) {
    Banc b;
    // The user pauses at 5.0 s and stops at 7.0 s; the end task fixes the
    // end at the pause's start.
    b.horloge.apres_attente = [&](double s) {
        auto p = b.moteur->pauses.verrouiller_malgre_poison();
        // The pause is opened only once, at the first wait reaching 5 s.
        if (s >= 5.0 && !p->debut_pause) p->debut_pause = 5.0;
        if (s >= 7.0) *b.moteur->fin.verrouiller_malgre_poison() = 5.0;
    };
    b.rendre();
    // Only the 150 frames due before 5.0 are made, and the loop returns shortly after the 7 s stop
    // rather than waiting any longer.
    EXPECT_EQ(b.journal->images.size(), 150u);
    EXPECT_EQ(b.journal->images.back().horodatage, horodatage_image(149));
    EXPECT_LT(b.horloge.secondes(), 7.01);
}

TEST(FilRendu, UnRefusDeLEncodeurArreteLeMoteur) {
    Banc b;
    // The fake encoder turns down every image with this text.
    b.journal->refus_image = "file pleine";
    b.rendre();
    EXPECT_TRUE(b.moteur->arret);
    // The encoder's text is reported with the "Image : " prefix.
    EXPECT_EQ(**b.moteur->derniere_erreur.verrouiller(), "Image : file pleine");
}

TEST(FilRendu, SansImageRecenteAucuneImageCopiee) {
    Banc b;
    // Emptying the slot means rendering has no image to copy.
    b.moteur->image_recente.verrouiller_malgre_poison()->reset();
    b.rendre();
    EXPECT_EQ(**b.moteur->derniere_erreur.verrouiller(), "Image : aucune image copiée");
    EXPECT_TRUE(b.journal->images.empty());
}

TEST(FilRendu, ArretAvantLHorlogeNeFaitRien) {
    Banc b;
    **b.moteur->horloge.verrouiller() = std::nullopt;
    b.horloge.apres_attente = [&](double s) {
        if (s >= 1.0) b.moteur->arret = true;
    };
    b.rendre();
    EXPECT_TRUE(b.journal->images.empty());
}

TEST(FilRendu, LaPremiereErreurResteSeule) {
    EtatMoteur moteur;
    noter_erreur_moteur(moteur, "Image : a");
    // A later error does not replace the first, but the first one already set the stop flag.
    noter_erreur_moteur(moteur, "Son : b");
    EXPECT_EQ(**moteur.derniere_erreur.verrouiller(), "Image : a");
    EXPECT_TRUE(moteur.arret);
}

TEST(RecepteurImages, PremiereImageDemarreLHorlogeEtDonneLaVignette) {
    HorlogeFausse horloge;
    auto moteur = std::make_shared<EtatMoteur>();
    moteur->horloge_video = horloge.horloge();
    moteur->zone = {4, 4, 16, 16};
    RecepteurImages recepteur(moteur);
    const auto premiere = test::trame_unie(16, 16, 10, 20, 30);
    // False here means capture goes on; the zone at (4, 4) is cut from the 64 × 64 frame.
    ASSERT_EQ(recepteur.recevoir({64, 64, premiere}), false);
    EXPECT_EQ(**moteur->horloge.verrouiller(), horloge.debut);
    horloge.ns = 1'000'000;
    ASSERT_EQ(recepteur.recevoir({64, 64, test::trame_unie(16, 16, 0, 0, 0)}), false);
    // The clock keeps its first instant; the thumbnail its first image.
    EXPECT_EQ(**moteur->horloge.verrouiller(), horloge.debut);
    const auto vignette = **moteur->premiere_image.verrouiller_malgre_poison();
    ASSERT_EQ(vignette.pixels.size(), 16u * 16u * 4u);
    // The thumbnail keeps the first frame. Its first pixel holds the three values given to
    // trame_unie in reverse order, followed by 255.
    EXPECT_EQ((std::vector<uint8_t>(vignette.pixels.begin(), vignette.pixels.begin() + 4)),
              (std::vector<uint8_t>{30, 20, 10, 255}));
    // The recent image is replaced by each frame, so it holds the second frame's zeros.
    EXPECT_EQ((*moteur->image_recente.verrouiller_malgre_poison())->pixels[0], 0);
}

TEST(RecepteurImages, ZoneHorsDeLEcranArreteLaCapture) {
    auto moteur = std::make_shared<EtatMoteur>();
    moteur->zone = {1920, 1081, 1920, 1080};
    RecepteurImages recepteur(moteur);
    // The bounds check fails before any pixel is read, so an empty pixel pointer is enough here.
    auto r = recepteur.recevoir({3840, 2160, nullptr});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Image : la zone 1920 x 1080 en (1920, 1081) sort de l'écran filmé (3840 x 2160)");
    EXPECT_TRUE(moteur->arret);
    // A refused first frame leaves the clock unstarted.
    EXPECT_FALSE(moteur->horloge.verrouiller_malgre_poison()->has_value());
}

TEST(RecepteurImages, ArretOuFinDemandentLArretDeLaCapture) {
    auto moteur = std::make_shared<EtatMoteur>();
    moteur->zone = {0, 0, 16, 16};
    RecepteurImages recepteur(moteur);
    **moteur->fin.verrouiller() = 1.0;
    // True asks capture to stop once an end is set, and the same happens when the stop flag is
    // raised.
    EXPECT_EQ(recepteur.recevoir({16, 16, test::trame_unie(16, 16, 0, 0, 0)}), true);
    **moteur->fin.verrouiller() = std::nullopt;
    moteur->arret = true;
    EXPECT_EQ(recepteur.recevoir({16, 16, test::trame_unie(16, 16, 0, 0, 0)}), true);
    // A frame received after a stop is not stored as the recent image.
    EXPECT_FALSE(*moteur->image_recente.verrouiller_malgre_poison());
}

TEST(RecepteurImages, CapturePerdueNoteUneErreurImage) {
    auto moteur = std::make_shared<EtatMoteur>();
    RecepteurImages(moteur).perdue("serveur X perdu");
    EXPECT_EQ(**moteur->derniere_erreur.verrouiller(), "Image : serveur X perdu");
}

TEST(ReserveTrames, UnTamponTenuNEstJamaisRedonne) {
    auto reserve = ReserveTrames::creer(2, 2);
    auto a = reserve->prendre();
    // A copy of the shared pointer keeps the first buffer held after `a` is released.
    TramePartagee tenue = a;
    const auto* adresse = a.get();
    a.reset();
    auto b = reserve->prendre();
    EXPECT_NE(b.get(), adresse);
    tenue.reset();
    b.reset();
    // Only two buffers were ever created, one for each holder that was present at the same time.
    EXPECT_EQ(reserve->creees(), 2u);
    // Once every holder let go, a buffer is reused rather than made.
    auto c = reserve->prendre();
    auto d = reserve->prendre();
    EXPECT_EQ(reserve->creees(), 2u);
}

}  // namespace
}  // namespace pixomare
