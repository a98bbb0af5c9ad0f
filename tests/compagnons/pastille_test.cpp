/*
 * Tests the pill window: how it is built, the contracted setting, the hide and show commands, and
 * how moves are saved. The window is created hidden with fixed options and then shown without
 * focus at its saved place. Moves are written to the pastille_position setting in the background,
 * keeping only the latest. The fixture registers every command and EtatPastille; reglage and
 * ecrire access settings while holding the database lock.
 */
#include "compagnons/pastille.hpp"

#include <gtest/gtest.h>

#include "application/commandes/enregistrement.hpp"
#include "application/preparation.hpp"
#include "faux/application_test.hpp"

using namespace pixomare;

namespace {
struct Pastille : ::testing::Test {
    test::ApplicationDeTest t;
    Pastille() {
        enregistrer_toutes_les_commandes(t.app->commandes());
        t.app->etats().enregistrer<EtatPastille>();
    }
    std::string reglage(const char* cle) { return *lire_reglage(**t.app->etat<AppState>().base.verrouiller(), cle); }
    void ecrire(const char* cle, const char* v) {
        ASSERT_TRUE(ecrire_reglage(**t.app->etat<AppState>().base.verrouiller(), cle, v));
    }
};
}  // namespace

TEST_F(Pastille, ConstruiteCacheeAuBonEndroitPuisMontree) {
    ecrire("pastille_position", "120,40");
    ecrire("pastille_contractee", "1");
    // One 1920×1080 monitor at scale 1, with a 1040-high work area; the saved position 120,40 lies
    // on it, so it is used as is.
    ASSERT_TRUE(construire_pastille(*t.app, {{0, 0, 1920, 1080, 1.0, 0, 0, 1920, 1040}}));
    const auto& f = t.fenetres.fenetres.at("pastille");
    EXPECT_EQ(f.options.page, "pastille.html");
    // 194×56 is the contracted size, chosen because pastille_contractee was set to "1".
    EXPECT_EQ(f.options.largeur, 194);
    EXPECT_EQ(f.options.hauteur, 56);
    EXPECT_FALSE(f.options.visible);
    EXPECT_FALSE(f.options.focalisable);
    EXPECT_FALSE(f.options.dans_barre_taches);
    EXPECT_TRUE(f.options.au_dessus && f.options.transparente && !f.options.decoree && !f.options.redimensionnable);
    EXPECT_TRUE(f.options.exclue_des_captures);
    EXPECT_EQ(f.options.position, (std::pair{120, 40}));
    // Created with options.visible false, then shown without focus, so it appears but takes no
    // keyboard focus.
    EXPECT_TRUE(f.visible);
    EXPECT_FALSE(f.focus);
}

TEST_F(Pastille, LectureContractee) {
    // Only the exact text "1" reads as contracted; "true", "1 " and an empty value all read as
    // expanded.
    for (auto [texte, attendu] : {std::pair{"1", true}, {"0", false}, {"true", false}, {"1 ", false}, {"", false}}) {
        ecrire("pastille_contractee", texte);
        EXPECT_EQ(lire_pastille_contractee(*t.app), attendu) << texte;
        EXPECT_EQ(test::json_de(t.appeler("pastille_contractee")), attendu);
    }
}

TEST_F(Pastille, RangerEtMontrer) {
    auto r = t.appeler("pastille_ranger");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "La pastille est introuvable.");
    EXPECT_FALSE(t.app->etat<EtatPastille>().rangee);
    // Hiding needs the pill, but showing succeeds even without it and leaves rangee false.
    ASSERT_TRUE(t.appeler("pastille_montrer")) << "never fails, even without a pill";

    ASSERT_TRUE(construire_pastille(*t.app, {}));
    ASSERT_TRUE(t.appeler("pastille_ranger"));
    // Hiding twice is accepted and leaves the pill hidden.
    ASSERT_TRUE(t.appeler("pastille_ranger"));
    EXPECT_TRUE(t.app->etat<EtatPastille>().rangee);
    EXPECT_FALSE(t.fenetres.fenetres.at("pastille").visible);
    ASSERT_TRUE(t.appeler("pastille_montrer"));
    EXPECT_FALSE(t.app->etat<EtatPastille>().rangee);
    EXPECT_TRUE(t.fenetres.fenetres.at("pastille").visible);
    EXPECT_FALSE(t.fenetres.fenetres.at("pastille").focus);
}

TEST_F(Pastille, UnDeplacementEstEnregistre) {
    ASSERT_TRUE(construire_pastille(*t.app, {}));
    // A negative x stays valid for a monitor to the left; the save is asynchronous, so the test
    // polls for it.
    ASSERT_TRUE(t.fenetres.placer("pastille", -1500, 20));
    ASSERT_TRUE(test::attendre_que([&] { return reglage("pastille_position") == "-1500,20"; }));
}

TEST_F(Pastille, DeplacementsEnRafaleGardentLeDernier) {
    ASSERT_TRUE(construire_pastille(*t.app, {}));
    {
        // A busy database: every move arrives while the first write waits.
        auto base = t.app->etat<AppState>().base.verrouiller();
        // The database lock is held while 200 moves arrive, so they pile up behind the first
        // pending write.
        for (int i = 0; i < 200; ++i) ASSERT_TRUE(t.fenetres.placer("pastille", i, -i));
    }
    auto& place = t.app->etat<EtatPastille>().place;
    // Once no write is pending, only the last position, 199,-199, has been stored.
    ASSERT_TRUE(test::attendre_que([&] { return !(*place.verrouiller())->ecriture_en_cours; }));
    EXPECT_EQ(reglage("pastille_position"), "199,-199");
}

TEST_F(Pastille, ContracterEcritLeReglage) {
    ASSERT_TRUE(construire_pastille(*t.app, {}));
    ASSERT_TRUE(t.appeler("pastille_contracter", {{"contractee", true}}));
    EXPECT_EQ(reglage("pastille_contractee"), "1");
    // The contracted width is 194 and the expanded width is 500.
    EXPECT_EQ(t.fenetres.fenetres.at("pastille").geo.largeur, 194u);
    ASSERT_TRUE(t.appeler("pastille_contracter", {{"contractee", false}}));
    EXPECT_EQ(reglage("pastille_contractee"), "0");
    EXPECT_EQ(t.fenetres.fenetres.at("pastille").geo.largeur, 500u);
}
