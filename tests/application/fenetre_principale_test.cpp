/*
 * Exercises the main window commands against fake windows. principale_ouvrir turns a section into
 * a fragment, principale_modifier builds "modifier-<id>", and the window is created once and then
 * only refocused. A fractional id is refused before any window call, and a failed creation gives a
 * French error. Closing the window resumes suspended shortcuts, and the video and selection
 * closers refuse focus before closing.
 */
#include "application/fenetre_principale.hpp"
#include "video/fermeture_fenetres.hpp"

#include <gtest/gtest.h>

#include "application/commandes/enregistrement.hpp"
#include "captures/etat_captures.hpp"
#include "captures/raccourcis.hpp"
#include "faux/application_test.hpp"

using namespace pixomare;

namespace {
struct Principale : ::testing::Test {
    test::ApplicationDeTest t;
    // Every command is registered before each test, so t.appeler can reach the window commands.
    Principale() { enregistrer_toutes_les_commandes(t.app->commandes()); }
};
}  // namespace

TEST_F(Principale, SectionsEtReutilisation) {
    // Only the exact "reglages" keeps its section: wrong case, an empty string or an unknown value
    // all fall back to "galerie". id -7 gives "modifier--7", keeping the minus sign.
    struct Cas {
        const char* commande;
        Json args;
        const char* fragment;
    } cas[] = {
        {"principale_ouvrir", {{"section", "reglages"}}, "reglages"},
        {"principale_ouvrir", {{"section", "Reglages"}}, "galerie"},
        {"principale_ouvrir", {{"section", ""}}, "galerie"},
        {"principale_ouvrir", {{"section", "capture-3"}}, "galerie"},
        {"principale_modifier", {{"id", -7}}, "modifier--7"},
        {"principale_modifier", {{"id", 12}}, "modifier-12"},
    };
    for (const auto& c : cas) {
        ASSERT_TRUE(t.appeler(c.commande, c.args)) << c.commande;
        EXPECT_EQ(t.fenetres.fenetres.at("principale").fragment, c.fragment);
    }
    // Built once, at 1100 x 740 with its minimum size, then only brought forward.
    EXPECT_EQ(std::count(t.fenetres.journal.begin(), t.fenetres.journal.end(), "creer principale"), 1);
    const auto& o = t.fenetres.fenetres.at("principale").options;
    // The creation options keep the first section asked for, "reglages"; later calls only change
    // the fragment.
    EXPECT_EQ(o.page, "index.html#reglages");
    EXPECT_EQ(o.titre, "Pixomare");
    EXPECT_EQ(o.largeur, 1100);
    EXPECT_EQ(o.hauteur, 740);
    EXPECT_EQ(o.largeur_min, 720);
    EXPECT_EQ(o.hauteur_min, 480);
    EXPECT_TRUE(t.fenetres.fenetres.at("principale").focus);
}

TEST_F(Principale, IdAVirguleRefuseAvantLaFenetre) {
    auto r = t.appeler("principale_modifier", {{"id", 12.5}});
    ASSERT_FALSE(r);
    // The error names the field « id ».
    EXPECT_NE(r.error().find("« id »"), std::string::npos);
    // An empty journal shows the argument was refused before any window operation.
    EXPECT_TRUE(t.fenetres.journal.empty());
}

TEST_F(Principale, EchecDeConstruction) {
    t.fenetres.echec_creation = "plus de mémoire";
    auto r = t.appeler("principale_ouvrir", {{"section", "galerie"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Fenêtre Pixomare impossible à ouvrir : plus de mémoire");
}

TEST_F(Principale, FermetureReprendLesRaccourcis) {
    auto& etat = t.app->etats().enregistrer<EtatCaptures>();
    preparer_raccourcis(*t.app, [](ModeSelection) {});
    (*etat.raccourcis.verrouiller())->suspendu = true;
    ASSERT_TRUE(t.appeler("principale_ouvrir", {{"section", "reglages"}}));
    ASSERT_TRUE(t.fenetres.fermer("principale"));
    // Polled, since the resumption is not checked to be done when fermer returns.
    ASSERT_TRUE(test::attendre_que([&] { return !(*etat.raccourcis.verrouiller())->suspendu; }));
    EXPECT_TRUE(test::attendre_que([&] { return t.evenements.compter("captures://raccourci") == 1; }));
}

TEST_F(Principale, FermeursSansFocusEtSansEchec) {
    for (const char* l : {"video-barre", "video-dessin", "video-camera", "capture-selection"}) {
        OptionsFenetre o;
        o.label = l;
        ASSERT_TRUE(t.fenetres.creer(o));
    }
    t.fenetres.journal.clear();
    fermer_barre_video(*t.app);
    // The closes show in the journal only after the loop is pumped.
    t.boucle.pomper();
    // The drawing overlay goes with the bar; each refuses the focus before it closes.
    EXPECT_EQ(t.fenetres.journal, (std::vector<std::string>{"refuser_focus video-dessin", "fermer video-dessin",
                                                            "refuser_focus video-barre", "fermer video-barre"}));
    fermer_bulle_camera(*t.app);
    fermer_selection(*t.app);
    // Closing a selection window that is already gone adds nothing and does not fail.
    fermer_selection(*t.app);  // already gone: nothing
    t.boucle.pomper();
    EXPECT_TRUE(t.fenetres.fenetres.empty());
}
