/*
 * Tests the pure timing helpers behind frame scheduling. They give the time frame n is due once
 * pauses push it back, its timestamp in 100 ns units, the filmed time with pauses taken out, the
 * bitrate chosen for a zone size, whether capture draws the cursor itself, and a zone bounds check
 * whose sums are done in 64 bits.
 */
#include "video/horaire_images.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace pixomare {
namespace {

TEST(HoraireImages, HeureDueRepousseeParLesPausesAvantElle) {
    const std::vector<std::pair<double, double>> pauses{{10.0, 15.0}, {20.0, 21.0}};
    struct Cas {
        uint64_t n;
        double due;
    };
    // Frame 300 falls at 10 s, the start of the {10,15} pause, so it is due at 15. Frame 420 (14
    // s) plus 5 s is 19. Frame 450 (15 s) plus 5 s lands on 20, the start of the second pause, and
    // is pushed to 21.
    for (const auto& c : {Cas{0, 0.0}, Cas{299, 299.0 / 30}, Cas{300, 15.0}, Cas{420, 19.0}, Cas{450, 21.0}})
        EXPECT_NEAR(heure_due(static_cast<double>(c.n) / 30, pauses), c.due, 1e-9) << c.n;
}

TEST(HoraireImages, HorodatagesTronquesEnCentainesDeNanosecondes) {
    struct Cas {
        uint64_t n;
        int64_t t;
    };
    // The timestamp is n × 10'000'000 / 30, truncated. Frame 1 gives 333'333.3, stored as 333'333,
    // and 108'000 frames (one hour) give exactly 36'000'000'000.
    for (const auto& c : {Cas{0, 0}, Cas{1, 333'333}, Cas{2, 666'666}, Cas{3, 1'000'000}, Cas{4, 1'333'333},
                          Cas{299, 99'666'666}, Cas{300, 100'000'000}, Cas{108'000, 36'000'000'000}})
        EXPECT_EQ(horodatage_image(c.n), c.t) << c.n;
}

TEST(HoraireImages, TempsFilmeSansLesPauses) {
    struct Cas {
        const char* nom;
        double k;
        Pauses pauses;
        double attendu;
    };
    const Pauses fermees{std::nullopt, {{10.0, 15.0}, {20.0, 21.0}}};
    // After two pauses: 30 - 5 - 1 = 24. Inside a pause, the time is frozen at its start, 10. With
    // an open pause from 30 at now = 40: 40 - 5 - 10 = 25. An open pause that starts after now
    // only leaves the closed one to subtract: 20 - 5 = 15.
    const std::vector<Cas> cas{
        {"sans pause", 12.5, {}, 12.5},
        {"après deux pauses", 30.0, fermees, 24.0},
        {"dans une pause fermée", 12.0, fermees, 10.0},
        {"à la fin exacte d'une pause", 15.0, fermees, 10.0},
        {"pause ouverte avant maintenant", 40.0, {30.0, {{10.0, 15.0}}}, 25.0},
        {"pause ouverte après maintenant", 20.0, {30.0, {{10.0, 15.0}}}, 15.0},
    };
    for (const auto& c : cas) EXPECT_NEAR(temps_filme(c.k, c.pauses), c.attendu, 1e-9) << c.nom;
}

TEST(HoraireImages, DebitSelonLaZone) {
    struct Cas {
        uint32_t l, h, debit;
    };
    // These values fit width × height × 2.1, kept between 2'000'000 and 16'000'000. For example,
    // 1920 × 1080 × 2.1 = 4'354'560; 1280 × 720 gives 1'935'360 and is raised to 2'000'000; 3840 ×
    // 2160 is capped at 16'000'000. The case with the largest dimensions also lands on the cap.
    for (const auto& c : {Cas{640, 480, 2'000'000}, Cas{1280, 720, 2'000'000}, Cas{1920, 1080, 4'354'560},
                          Cas{2560, 1440, 7'741'440}, Cas{3840, 2160, 16'000'000}, Cas{0, 0, 2'000'000},
                          Cas{std::numeric_limits<uint32_t>::max(), std::numeric_limits<uint32_t>::max(), 16'000'000}})
        EXPECT_EQ(debit_video(c.l, c.h), c.debit) << c.l << "x" << c.h;
}

TEST(HoraireImages, CurseurDessineParLaCaptureSeulementTelQuel) {
    struct Cas {
        bool curseur;
        float taille;
        bool lisse;
        bool attendu;
    };
    // In these cases capture draws the cursor only when the cursor is on, not smoothed and at a
    // size of at most 1; a size of 1.5 gives false and 0.5 gives true.
    for (const auto& c : {Cas{true, 1.0f, false, true}, Cas{true, 1.5f, false, false}, Cas{true, 1.0f, true, false},
                          Cas{false, 1.0f, false, false}, Cas{true, 0.5f, false, true}}) {
        Reglages r;
        r.curseur = c.curseur;
        r.curseurTaille = c.taille;
        r.curseurLisse = c.lisse;
        EXPECT_EQ(curseur_par_capture(r), c.attendu) << c.curseur << " " << c.taille << " " << c.lisse;
    }
}

TEST(HoraireImages, ZoneDansLEcranEn64Bits) {
    // 1920 + 1920 = 3840 exactly fits the width; in the second case 1081 + 1080 = 2161 exceeds the
    // height by one.
    EXPECT_TRUE(zone_dans_ecran({1920, 1080, 1920, 1080}, 3840, 2160));
    EXPECT_FALSE(zone_dans_ecran({1920, 1081, 1920, 1080}, 3840, 2160));
    // A 32-bit sum would wrap to 16 and pass.
    EXPECT_FALSE(zone_dans_ecran({0xFFFFFFF0u, 0, 32, 16}, 3840, 2160));
    // erreur_image adds the "Image : " prefix to the text describing the zone.
    EXPECT_EQ(erreur_image(texte_zone_hors_ecran({1920, 1081, 1920, 1080}, 3840, 2160)),
              "Image : la zone 1920 x 1080 en (1920, 1081) sort de l'écran filmé (3840 x 2160)");
}

}  // namespace
}  // namespace pixomare
