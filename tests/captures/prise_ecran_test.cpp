/*
 * Tests the screen helpers against a fake screen. ecran_sous_curseur picks the monitor under the
 * cursor and describes the foreground or given window. capturer_ecran copies the whole monitor
 * containing a point. FenetresMasquees hides some of the program's own windows for the length of a
 * copy, with the set depending on the environment, and the windows come back afterwards. The
 * fixture plugs the fake in as the application's screen and lays out three monitors and two
 * windows.
 */
#include "captures/prise_ecran.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "captures/fenetres_exclues.hpp"
#include "faux/application_test.hpp"
#include "faux/ecran_faux.hpp"
#include "faux/fenetres_fausses.hpp"

using namespace pixomare;
using namespace pixomare::test;

namespace {

struct PriseEcran : ::testing::Test {
    ApplicationDeTest t;
    EcranFaux ecran;
    PriseEcran() {
        t.app->definir_ecran(ecran, ecran);
        // Fields are name, x, y, width, height, scale and a flag. DROITE spans x 1920 to 4799 and
        // y 0 to 899, so a point at y 950 falls in the gap below it.
        ecran.liste = {{"GAUCHE", -1280, -200, 1280, 1024, 1.0, false},
                       {"CENTRE", 0, 0, 1920, 1080, 1.0, true},
                       {"DROITE", 1920, 0, 2880, 900, 1.5, false}};
        // Window 7 is in the foreground. Window 9 belongs to the program itself and is reported as
        // "Pixomare".
        ecran.premier_plan = 7;
        ecran.fenetres[7] = {"Notes — Éditeur", "Gedit", false};
        ecran.fenetres[9] = {"Galerie", "pixomare", true};
    }
};

}  // namespace

TEST_F(PriseEcran, MoniteurEtFenetreSousLeCurseur) {
    struct Cas {
        double x, y;
        const char* ecran;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Coordinates are truncated toward zero: -0.5 becomes 0 and lands on CENTRE, while -1.0 lands
    // on GAUCHE. NaN, the infinities and 1e300 match no monitor and, like the gap, resolve to
    // CENTRE.
    const std::vector<Cas> cas = {
        {-0.5, -0.5, "CENTRE"},                                                 // truncated toward zero: 0, 0
        {-1.0, 0, "GAUCHE"},    {1920.9, 10, "DROITE"}, {2500, 950, "CENTRE"},  // gap under the short monitor
        {nan, nan, "CENTRE"},   {inf, -inf, "CENTRE"},  {1e300, 5, "CENTRE"},
    };
    for (const auto& c : cas) {
        ecran.curseur = {c.x, c.y};
        auto r = ecran_sous_curseur(*t.app);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->ecran, c.ecran) << c.x << ", " << c.y;
    }
    // (2000, 10) lies on DROITE, so its scale of 1.5 and its geometry come back, together with the
    // foreground window 7.
    ecran.curseur = {2000, 10};
    auto r = ecran_sous_curseur(*t.app);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->titre, "Notes — Éditeur");
    EXPECT_EQ(r->application, "Gedit");
    EXPECT_EQ(r->fenetre, 7u);
    EXPECT_DOUBLE_EQ(r->echelle, 1.5);
    EXPECT_EQ(r->x, 1920);
    EXPECT_EQ(r->largeur, 2880u);
    EXPECT_EQ(r->hauteur, 900u);
}

TEST_F(PriseEcran, FenetreDonneeOuAbsente) {
    auto donnee = ecran_sous_curseur(*t.app, 9);
    ASSERT_TRUE(donnee);
    EXPECT_EQ(donnee->titre, "Galerie");
    EXPECT_EQ(donnee->application, "Pixomare");  // our own window, named after the program

    // Zero means no foreground window: the title and application are empty, but the monitor is
    // still found.
    ecran.premier_plan = 0;
    auto aucune = ecran_sous_curseur(*t.app);
    ASSERT_TRUE(aucune);
    EXPECT_EQ(aucune->titre, "");
    EXPECT_EQ(aucune->application, "");
    EXPECT_EQ(aucune->ecran, "CENTRE");

    // An unknown window id yields two empty strings rather than an error.
    EXPECT_EQ(fenetre_de_l_application(*t.app, 12345), (std::pair<std::string, std::string>{"", ""}));
}

TEST_F(PriseEcran, Echecs) {
    ecran.erreur_curseur = "pointeur perdu";
    EXPECT_EQ(ecran_sous_curseur(*t.app).error(), "Position du curseur illisible : pointeur perdu");
    ecran.erreur_curseur.reset();
    // The same monitor-list failure gets a different prefix from each of the two functions.
    ecran.erreur_moniteurs = "RandR muet";
    EXPECT_EQ(ecran_sous_curseur(*t.app).error(), "Écrans illisibles : RandR muet");
    EXPECT_EQ(capturer_ecran(*t.app, 0, 0).error(), "Écran introuvable : RandR muet");
    ecran.erreur_moniteurs.reset();
    ecran.liste.clear();
    EXPECT_EQ(ecran_sous_curseur(*t.app).error(), "Aucun écran sous le curseur.");
}

TEST_F(PriseEcran, CopieDuMoniteurEntier) {
    // The point is GAUCHE's top-left corner. The last pixel is at -1280 + 1279 = -1 and -200 +
    // 1023 = 823.
    auto image = capturer_ecran(*t.app, -1280, -200);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->largeur, 1280u);
    EXPECT_EQ(image->hauteur, 1024u);
    // First pixel is the monitor's corner, last its opposite corner.
    EXPECT_TRUE(std::equal(image->pixels.begin(), image->pixels.begin() + 4, EcranFaux::pixel_a(-1280, -200).begin()));
    EXPECT_TRUE(std::equal(image->pixels.end() - 4, image->pixels.end(), EcranFaux::pixel_a(-1, 823).begin()));

    // The point is reported, and looked up, one more in each axis. 1919, 1079 becomes 1920, 1080,
    // which lies outside CENTRE, and INT32_MAX becomes 2147483648 without wrapping.
    EXPECT_EQ(capturer_ecran(*t.app, 1919, 1079).error(),
              "Écran introuvable : aucun écran ne contient le point 1920, 1080");
    EXPECT_EQ(capturer_ecran(*t.app, INT32_MAX, 0).error(),
              "Écran introuvable : aucun écran ne contient le point 2147483648, 1");
    ecran.erreur_copie = "XGetImage : BadMatch";
    EXPECT_EQ(capturer_ecran(*t.app, 0, 0).error(), "Capture de l'écran impossible : XGetImage : BadMatch");
}

TEST(FenetresExclues, CacheesPendantLaCopieSeulementSiVisibles) {
    struct Cas {
        const char* nom;
        std::map<std::string, std::string> env;
        std::vector<std::string> cachees;
    };
    // A normal instance hides the selection overlay, pastille and video-barre. A dev instance in
    // demo mode hides only the selection overlay. Dev without demo behaves like a normal instance.
    const std::vector<Cas> cas = {
        {"instance normale", {}, {"capture-selection", "pastille", "video-barre"}},
        {"démo", {{"PIXOMARE_INSTANCE", "dev"}, {"PIXOMARE_DEMO", "1"}}, {"capture-selection"}},
        {"développement sans démo", {{"PIXOMARE_INSTANCE", "dev"}}, {"capture-selection", "pastille", "video-barre"}},
    };
    for (const auto& c : cas) {
        ApplicationDeTest t;
        for (const auto& [k, v] : c.env) t.env.variables[k] = v;
        EcranFaux ecran;
        FenetresFausses fenetres;
        t.app->definir_ecran(ecran, ecran);
        t.app->definir_fenetres(fenetres);
        // The thumbnail stack is put away; the main window is never excluded.
        const std::map<std::string, bool> avant = {{"pastille", true},
                                                   {"vignettes", false},
                                                   {"video-barre", true},
                                                   {"capture-selection", true},
                                                   {"principale", true}};
        for (const auto& [label, visible] : avant) {
            OptionsFenetre o;
            o.label = label;
            o.visible = visible;
            ASSERT_TRUE(fenetres.creer(o));
        }
        auto etat = [&] {
            std::map<std::string, bool> e;
            for (const auto& [label, f] : fenetres.fenetres) e[label] = f.visible;
            return e;
        };
        std::map<std::string, bool> pendant;
        // The fake screen calls this during the copy, snapshotting each window's visibility at
        // that moment.
        ecran.pendant_copie = [&] { pendant = etat(); };

        auto image = t.en_tache([&] {
            // The masquees guard lives until the lambda returns, so the windows are hidden for the
            // whole capturer_ecran call.
            auto masquees = FenetresMasquees::masquer(*t.app);
            return capturer_ecran(*t.app, 0, 0);
        });
        ASSERT_TRUE(image) << c.nom;
        ASSERT_EQ(pendant.size(), 5u) << c.nom;
        for (const auto& [label, visible] : pendant) {
            const bool cachee = std::find(c.cachees.begin(), c.cachees.end(), label) != c.cachees.end();
            EXPECT_EQ(visible, label == "vignettes" ? false : !cachee) << c.nom << " " << label;
        }
        // Visibility is compared with the starting state only after the loop is pumped.
        t.boucle.pomper();
        EXPECT_EQ(etat(), avant) << c.nom;
        // The fake's journal must hold no "montrer " call, which the test treats as taking focus.
        for (const auto& appel : fenetres.journal)
            EXPECT_NE(appel.rfind("montrer ", 0), 0u) << "focus pris : " << appel;
    }
}

TEST(FenetresExclues, SansFenetresRienNEstTouche) {
    ApplicationDeTest t;
    // With no window backend set, masquer touches nothing and reports zero labels.
    auto masquees = t.en_tache([&]() -> Resultat<size_t> { return FenetresMasquees::masquer(*t.app).labels().size(); });
    EXPECT_EQ(*masquees, 0u);
}
