/*
 * Checks the FFmpeg encoder factory. While encoding, only a hidden ".name.partiel" file exists,
 * and terminer renames it to the final name. Abandoning or dropping the encoder leaves the folder
 * empty. Odd sizes, an absent folder and a frame of the wrong size are refused with French
 * messages.
 */
#include <gtest/gtest.h>

#include <vector>

#include "outils/dossier_temp.hpp"
#include "plateforme/encodeur_video.hpp"

using namespace pixomare;
namespace fs = std::filesystem;

namespace {

TramePartagee trame(uint32_t l, uint32_t h, uint8_t v) {
    auto t = std::make_shared<TrameBgra>();
    t->largeur = l;
    t->hauteur = h;
    // Four bytes a pixel; size_t{4} comes first so the product is computed in size_t rather than
    // uint32_t.
    t->pixels.assign(size_t{4} * l * h, v);
    return t;
}

// Only the size and a video rate of 2'000'000 are set; every other field keeps ProfilEncodage's
// defaults.
ProfilEncodage profil(uint32_t l, uint32_t h) {
    ProfilEncodage p;
    p.largeur = l;
    p.hauteur = h;
    p.debit_video = 2'000'000;
    return p;
}

// Nothing but the MP4 itself may be left in the folder.
std::vector<std::string> contenu(const fs::path& dossier) {
    std::vector<std::string> noms;
    for (const auto& e : fs::directory_iterator(dossier)) noms.push_back(e.path().filename().string());
    return noms;
}

}  // namespace

TEST(EncodeurFfmpeg, TermineSousSonNomEtAbandonneSansRienLaisser) {
    test::DossierTemp dossier;
    auto fabrique = creer_fabrique_encodeurs_ffmpeg();
    {
        auto e = fabrique->ouvrir(profil(64, 48), dossier / "a.mp4");
        ASSERT_TRUE(e) << e.error();
        for (int n = 0; n < 10; ++n)
            ASSERT_TRUE((*e)->envoyer_image(trame(64, 48, static_cast<uint8_t>(n * 20)), n * 333'333));
        EXPECT_TRUE((*e)->envoyer_son(std::vector<int16_t>(2 * 16'000, 0)));
        EXPECT_EQ(contenu(dossier.chemin()), std::vector<std::string>{".a.mp4.partiel"});
        ASSERT_TRUE((*e)->terminer());
        // Once finished, the encoder refuses further frames and a second terminer.
        EXPECT_FALSE((*e)->envoyer_image(trame(64, 48, 0), 0));
        EXPECT_FALSE((*e)->terminer());
        EXPECT_EQ((*e)->mesures().images, 10u);
    }
    // Leaving the scope destroyed the encoder; the folder now holds a.mp4 alone, and it is not
    // empty.
    EXPECT_EQ(contenu(dossier.chemin()), std::vector<std::string>{"a.mp4"});
    EXPECT_GT(fs::file_size(dossier / "a.mp4"), 0u);

    fs::remove(dossier / "a.mp4");
    {
        auto e = fabrique->ouvrir(profil(64, 48), dossier / "b.mp4");
        ASSERT_TRUE(e) << e.error();
        // Abandoning twice, then destroying, must leave no file behind.
        for (int n = 0; n < 5; ++n) ASSERT_TRUE((*e)->envoyer_image(trame(64, 48, 0), n * 333'333));
        (*e)->abandonner();
        (*e)->abandonner();
    }
    // Dropped without terminer: the destructor abandons.
    { ASSERT_TRUE(fabrique->ouvrir(profil(64, 48), dossier / "c.mp4")); }
    EXPECT_TRUE(contenu(dossier.chemin()).empty());
}

TEST(EncodeurFfmpeg, RefusAvecUneCauseFrancaise) {
    test::DossierTemp dossier;
    auto fabrique = creer_fabrique_encodeurs_ffmpeg();
    // A width of 65 is odd and is refused with that exact message.
    auto impaire = fabrique->ouvrir(profil(65, 48), dossier / "a.mp4");
    ASSERT_FALSE(impaire);
    EXPECT_EQ(impaire.error(), "taille d'image impaire ou trop petite");
    auto absent = fabrique->ouvrir(profil(64, 48), dossier / "absent" / "a.mp4");
    ASSERT_FALSE(absent);
    EXPECT_TRUE(absent.error().starts_with("ouverture de ")) << absent.error();
    auto e = fabrique->ouvrir(profil(64, 48), dossier / "a.mp4");
    ASSERT_TRUE(e);
    // A frame 32 pixels wide, sent to an encoder opened at 64, is refused.
    EXPECT_EQ((*e)->envoyer_image(trame(32, 48, 0), 0).error(), "image de taille inattendue");
}
