// Global shortcuts against a real X server, with real input from xdotool
// and another X client that holds a combination first.
#include <gtest/gtest.h>

#include <mutex>

#include "captures/combinaisons.hpp"
#include "outils/entrees_x.hpp"
#include "outils/xvfb.hpp"
#include "plateforme/raccourcis_globaux.hpp"
#include "plateforme/x11/touches_x11.hpp"

using namespace pixomare;
using namespace pixomare::test;

namespace {

// Fixture: a private 800x600 Xvfb, the shortcut object created on it, and the key and button
// events it delivers. The receivers and the count helpers take m around every access to the
// vectors.
struct RaccourcisX11Test : ::testing::Test {
    XvfbPrive serveur{"800x600x24"};
    std::unique_ptr<RaccourcisGlobaux> r;
    std::mutex m;
    std::vector<std::pair<uint32_t, bool>> touches;
    std::vector<PressionBouton> boutons;

    void SetUp() override {
        // A fatal failure here keeps the test body from running, so r is set whenever a test runs.
        auto cree = creer_raccourcis_x11(serveur.affichage());
        ASSERT_TRUE(cree) << cree.error();
        r = std::move(*cree);
        r->definir_recepteurs(
            [this](uint32_t id, bool enfoncee) {
                std::lock_guard g(m);
                touches.emplace_back(id, enfoncee);
            },
            [this](const PressionBouton& p) {
                std::lock_guard g(m);
                boutons.push_back(p);
            });
    }
    size_t nombre_touches() {
        std::lock_guard g(m);
        return touches.size();
    }
    size_t nombre_boutons() {
        std::lock_guard g(m);
        return boutons.size();
    }
};

}  // namespace

TEST(TouchesX11, ChaqueToucheAccepteeAUnSymbole) {
    for (const char* t : {"A",         "Z",
                          "0",         "9",
                          "F1",        "F12",
                          "F24",       "Numpad0",
                          "Numpad9",   "Space",
                          "Enter",     "ArrowUp",
                          "PageDown",  "PrintScreen",
                          "Minus",     "Quote",
                          "Backquote", "IntlBackslash",
                          "NumpadAdd", "MediaPlayPause"}) {
        // Each key name is accepted inside a Ctrl+Shift combination, and its code must map to a
        // non-zero keysym. Zero means no symbol, as F0, F25 and Keys show.
        const auto c = valider_combinaison_clavier(std::string("Ctrl+Shift+") + t);
        ASSERT_TRUE(c) << t << ": " << c.error();
        EXPECT_NE(x11::keysym_de_code(c->touche), 0u) << c->touche;
    }
    EXPECT_EQ(x11::keysym_de_code("F0"), 0u);
    EXPECT_EQ(x11::keysym_de_code("F25"), 0u);
    EXPECT_EQ(x11::keysym_de_code("Keys"), 0u);
}

TEST_F(RaccourcisX11Test, UneCombinaisonSaisieArriveAvecEtSansVerrouillage) {
    // The test picks id 42, and it comes back with every event of this combination.
    ASSERT_TRUE(r->enregistrer_touche(42, MODIF_CTRL | MODIF_ALT, "KeyS"));
    ASSERT_TRUE(xdotool(serveur.affichage(), {"key", "ctrl+alt+s"}));
    // One key stroke gives two events, the press and then the release.
    ASSERT_TRUE(attendre_que([&] { return nombre_touches() == 2; }));
    EXPECT_EQ(touches[0], (std::pair<uint32_t, bool>{42, true}));
    EXPECT_EQ(touches[1], (std::pair<uint32_t, bool>{42, false}));

    // Caps Lock on changes nothing.
    ASSERT_TRUE(xdotool(serveur.affichage(), {"key", "Caps_Lock", "ctrl+alt+s", "Caps_Lock"}));
    // Two more events show the grab also matched with Caps Lock's modifier on.
    ASSERT_TRUE(attendre_que([&] { return nombre_touches() == 4; }));

    // Released: the same keys reach nobody here, which the next registered
    // press, sent after them, shows.
    ASSERT_TRUE(r->retirer_touche(42));
    ASSERT_TRUE(r->enregistrer_touche(7, MODIF_CTRL | MODIF_ALT, "KeyP"));
    // If the released ctrl+alt+s still reached the receivers, its events would come before those
    // of ctrl+alt+p. The event at index 4 carrying id 7 shows they did not.
    ASSERT_TRUE(xdotool(serveur.affichage(), {"key", "ctrl+alt+s", "ctrl+alt+p"}));
    ASSERT_TRUE(attendre_que([&] { return nombre_touches() == 6; }));
    EXPECT_EQ(touches[4].first, 7u);
    EXPECT_FALSE(r->retirer_touche(42)) << "not registered any more";
}

TEST_F(RaccourcisX11Test, CombinaisonTenueParUnAutreClientEstDejaPrise) {
    FenetreTemoin autre(serveur.affichage(), 0, 0, 10, 10);
    // The witness client grabs Ctrl+Alt+Shift+S first, with MODIF_ALT matching Mod1Mask here.
    ASSERT_TRUE(autre.saisir_touche("s", ControlMask | Mod1Mask | ShiftMask));
    const auto refus = r->enregistrer_touche(1, MODIF_CTRL | MODIF_ALT | MODIF_SHIFT, "KeyS");
    ASSERT_FALSE(refus);
    // deja_prise marks a conflict with another client. An unknown key name such as Bouton5 also
    // fails, but with deja_prise false.
    EXPECT_TRUE(refus.error().deja_prise);
    // Nothing of it stays held: another combination still works.
    ASSERT_TRUE(r->enregistrer_touche(2, MODIF_CTRL | MODIF_ALT, "KeyS"));
    const auto inconnue = r->enregistrer_touche(3, MODIF_CTRL | MODIF_ALT, "Bouton5");
    ASSERT_FALSE(inconnue);
    EXPECT_FALSE(inconnue.error().deja_prise);
}

TEST_F(RaccourcisX11Test, BoutonSaisiNAtteintPasLaFenetreSousLePointeur) {
    FenetreTemoin temoin(serveur.affichage(), 100, 100, 300, 200);
    ASSERT_TRUE(temoin.attendre_affichage());
    // The pointer is placed inside the witness window, which spans 100 to 400 by 100 to 300, so
    // any click not grabbed would reach it.
    ASSERT_TRUE(xdotool(serveur.affichage(), {"mousemove", "200", "150"}));
    const BoutonSaisi alt5{MODIF_ALT, BOUTON_5};
    ASSERT_TRUE(r->saisir_boutons({&alt5, 1}));

    // The plain click on button 1 at the end closes the sequence the window is read up to. The
    // window must see nothing before it.
    ASSERT_TRUE(xdotool(serveur.affichage(), {"keydown", "alt", "click", "9", "keyup", "alt", "click", "1"}));
    EXPECT_TRUE(temoin.jusqu_a(1).empty()) << "press and release were kept from the window";
    ASSERT_TRUE(attendre_que([&] { return nombre_boutons() == 2; }));
    EXPECT_EQ(boutons[0].bouton, BOUTON_5);
    EXPECT_EQ(boutons[0].modificateurs, MODIF_ALT);
    EXPECT_TRUE(boutons[0].enfonce);
    EXPECT_FALSE(boutons[1].enfonce);
    // x is the pointer's root position, 200, not its position inside the window, which would be
    // 100.
    EXPECT_EQ(boutons[0].x, 200);

    // Other modifiers: the click is the application's.
    ASSERT_TRUE(xdotool(serveur.affichage(), {"keydown", "alt", "keydown", "shift", "click", "9", "keyup", "shift",
                                              "keyup", "alt", "click", "1"}));
    // With Shift added, the modifiers no longer equal the grabbed Alt alone, so the window
    // receives both events and no button event is recorded.
    EXPECT_EQ(temoin.jusqu_a(1), (std::vector<std::pair<int, unsigned>>{{ButtonPress, 9}, {ButtonRelease, 9}}));

    // Released: the same click passes through.
    ASSERT_TRUE(r->saisir_boutons({}));
    ASSERT_TRUE(xdotool(serveur.affichage(), {"keydown", "alt", "click", "9", "keyup", "alt", "click", "1"}));
    EXPECT_EQ(temoin.jusqu_a(1), (std::vector<std::pair<int, unsigned>>{{ButtonPress, 9}, {ButtonRelease, 9}}));
    EXPECT_EQ(nombre_boutons(), 2u);
    const auto p = r->position_pointeur();
    ASSERT_TRUE(p);
    // The pointer is still where mousemove put it.
    EXPECT_EQ(*p, (std::pair<int32_t, int32_t>{200, 150}));
}
