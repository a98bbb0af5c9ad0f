/*
 * Tests how mouse events sent to a fake intake end up in the effect state's log. Each event is
 * logged with a time in seconds counted from the start of listening and a position relative to the
 * zone origin. Moves that come close together are thinned out, and listening stops when the last
 * shared reference to the state is released. The Banc fixture starts listening with its fake clock
 * at 2 s, and `a` stamps each event relative to that start. `journal` runs recueillir_entrees
 * under the lock before copying the log, and every check here reads the log that way.
 */
#include "video/entrees_effets.hpp"

#include <gtest/gtest.h>

#include "faux/entrees_souris_fausses.hpp"
#include "faux/media_faux.hpp"

namespace pixomare {
namespace {

using G = GesteSouris;
using B = BoutonSouris;

// An effect state whose zone starts at (100, 50) on the desktop, listening
// to a fake intake on a fake clock.
struct Banc {
    test::HorlogeFausse horloge;
    test::SourceEntreesFausse source;
    EffetsPartages effets = std::make_shared<Verrou<EtatEffets>>();

    Banc() {
        // The fake clock is held still, so the stamp of each event is exactly the instant that `a`
        // sets just before sending it.
        horloge.avance = false;
        // 2 s on the fake clock, which the first test reads back as `debut`; times passed to `a`
        // are offsets from this instant.
        horloge.ns = 2'000'000'000;
        auto e = effets->verrouiller_malgre_poison();
        e->origine_zone = {100, 50};
        EXPECT_TRUE(ecouter_souris(*e, source, horloge.horloge()));
    }
    void a(double secondes, int32_t x, int32_t y, G geste = G::bouge, B bouton = B::gauche) {
        // For example, a(0.25, …) sets the clock to 2'250'000'000 ns, so the event is expected in
        // the log at t = 0.25.
        horloge.ns = 2'000'000'000 + static_cast<int64_t>(secondes * 1e9);
        source.envoyer(x, y, geste, bouton);
    }
    std::vector<EvenementSouris> journal() {
        auto e = effets->verrouiller_malgre_poison();
        recueillir_entrees(*e);
        return e->journal;
    }
};

// One expected log entry. Judging by the events these tests send, geste is 0 for bouge, 1 for
// appui and 2 for relache, and bouton is 0 for gauche, 1 for droit and 2 for milieu.
struct Attendu {
    double t;
    float x, y;
    uint8_t geste, bouton;
};

void comparer(const std::vector<EvenementSouris>& journal, const std::vector<Attendu>& attendus) {
    // The sizes are asserted first so that the indexed reads below stay in bounds.
    ASSERT_EQ(journal.size(), attendus.size());
    for (size_t i = 0; i < attendus.size(); ++i) {
        EXPECT_NEAR(journal[i].t, attendus[i].t, 1e-9) << i;
        EXPECT_EQ(journal[i].x, attendus[i].x) << i;
        EXPECT_EQ(journal[i].y, attendus[i].y) << i;
        EXPECT_EQ(journal[i].geste, attendus[i].geste) << i;
        EXPECT_EQ(journal[i].bouton, attendus[i].bouton) << i;
    }
}

TEST(EntreesEffets, HorodateEtPlaceChaqueEvenementParRapportALaZone) {
    Banc b;
    EXPECT_EQ(b.effets->verrouiller_malgre_poison()->debut, b.horloge.debut + std::chrono::seconds(2));
    b.a(0.25, 110, 40);
    b.a(0.5, 90, 60, G::appui, B::droit);
    b.a(0.5, 90, 60, G::relache, B::droit);
    b.a(0.75, 100, 50, G::appui, B::milieu);
    // (110, 40) minus the origin (100, 50) gives (10, -10); an event at the origin, such as (100,
    // 50), gives (0, 0).
    comparer(b.journal(), {{0.25, 10, -10, 0, 0}, {0.5, -10, 10, 1, 1}, {0.5, -10, 10, 2, 1}, {0.75, 0, 0, 1, 2}});
    // An event stamped before the start counts from it.
    b.a(-1.0, 100, 50, G::relache, B::milieu);
    EXPECT_EQ(b.journal().back().t, 0.0);
}

TEST(EntreesEffets, LesMouvementsRapprochesNeSontPasTousNotes) {
    Banc b;
    b.a(1.0, 0, 0);
    b.a(1.02, 1, 0);  // under 1/30 s after the logged move: left out
    b.a(1.04, 2, 0);  // 1/30 s after it: logged
    b.a(1.05, 2, 0, G::appui);
    b.a(1.06, 3, 0);  // after a press: logged
    b.a(1.07, 4, 0);
    // With the origin at (100, 50), x = 0 maps to -100 and y = 0 to -50. The move at 1.07 is
    // absent because it comes only 0.01 s after the logged move at 1.06.
    comparer(b.journal(),
             {{1.0, -100, -50, 0, 0}, {1.04, -98, -50, 0, 0}, {1.05, -98, -50, 1, 0}, {1.06, -97, -50, 0, 0}});
    // The position follows every event, logged or not.
    auto e = b.effets->verrouiller_malgre_poison();
    EXPECT_EQ(e->x, -96.0f);
    EXPECT_TRUE(e->bouton_gauche);
}

TEST(EntreesEffets, UnAppuiSurLeCalqueDeDessinEstUnMouvement) {
    Banc b;
    // With the drawing layer on, presses are logged as plain moves (geste 0, bouton 0), so they
    // also go through the 1/30 s thinning.
    b.effets->verrouiller_malgre_poison()->dessin = true;
    b.a(1.0, 120, 70, G::appui, B::gauche);
    b.a(1.01, 121, 70, G::appui, B::droit);  // a move too close to the last
    b.a(1.5, 121, 70, G::relache, B::gauche);
    // The release is still logged as a release with its button, and it clears bouton_gauche.
    comparer(b.journal(), {{1.0, 20, 20, 0, 0}, {1.5, 21, 20, 2, 0}});
    EXPECT_FALSE(b.effets->verrouiller_malgre_poison()->bouton_gauche);
}

TEST(EntreesEffets, LaDerniereReferenceArreteLEcoute) {
    Banc b;
    // A second shared reference keeps the state, and so the listening, alive after the fixture
    // drops its own.
    auto autre = b.effets;
    b.effets.reset();
    EXPECT_FALSE(*b.source.arretee);
    autre.reset();
    EXPECT_TRUE(*b.source.arretee);

    test::SourceEntreesFausse refusee;
    refusee.refus = "extension RECORD du serveur X absente";
    EtatEffets e;
    // The refusal text from the source is passed back unchanged as the error, and the state is not
    // marked as listening.
    EXPECT_EQ(ecouter_souris(e, refusee, horloge_video_systeme()).error(), "extension RECORD du serveur X absente");
    EXPECT_FALSE(e.ecoute);
}

}  // namespace
}  // namespace pixomare
