// The real program under a private X server, with real keys and clicks
// from xdotool: the capture shortcuts start their actions from anywhere,
// a combination another client holds is refused, and a mouse trigger's
// click never reaches the window under the pointer unless suspended.

// Before any X header, whose macros (None, Bool) break the test framework's.
#include "bout_en_bout/programme.hpp"
#include "outils/entrees_x.hpp"

using namespace pixomare;
using namespace std::chrono_literals;
using test::PASTILLE;
using test::PRINCIPALE;

namespace {

struct Pixomare : test::Pixomare {
    size_t nombre_captures() {
        const Json l = reponse(PRINCIPALE, "captures_lister", Json::object());
        return l.is_array() ? l.size() : 0;
    }

    // Waits for the selection overlay a shortcut opened, then leaves it
    // with Escape as a user would.
    void fermer_selection_ouverte() {
        ASSERT_TRUE(selection_prete()) << diagnostic();
        ASSERT_TRUE(test::xdotool(x.affichage(), {"key", "Escape"}));
        EXPECT_TRUE(selection_fermee()) << diagnostic();
    }

    // How many failures `captures://erreur` has carried so far.
    size_t nombre_erreurs() { return js(PRINCIPALE, "return window.__erreurs.length;").get<size_t>(); }
};

}  // namespace

TEST(BoutEnBout, RaccourcisClavierEtSourisSurLeVraiProgramme) {
    Pixomare px;
    ASSERT_TRUE(px.c);
    ASSERT_TRUE(px.attendre(PASTILLE, "return !!window.__PIXOMARE__ && document.readyState === 'complete';", 30s))
        << px.diagnostic();
    px.reponse(PASTILLE, "principale_ouvrir", {{"section", "galerie"}});
    // The gallery's button shows the principal shortcut and the mouse one.
    ASSERT_TRUE(px.attendre(PRINCIPALE,
                            "const b = document.querySelector('[data-testid=\"captures-raccourci\"]');"
                            "return !!b && b.dataset.etat === 'enregistre' && b.textContent.includes('Ctrl') &&"
                            " !!document.querySelector('[data-testid=\"captures-raccourci-secondaire\"]');",
                            30s))
        << px.diagnostic();
    ASSERT_EQ(px.js(PRINCIPALE,
                    "window.__erreurs = [];"
                    "await window.__PIXOMARE__.listen('captures://erreur', (e) => window.__erreurs.push(e.payload));"
                    "return true;"),
              Json(true));

    // The principal slot opens the selection overlay, whatever window has
    // the focus; Escape closes it again.
    ASSERT_TRUE(test::xdotool(px.x.affichage(), {"key", "ctrl+alt+s"}));
    px.fermer_selection_ouverte();
    EXPECT_EQ(px.js(PRINCIPALE, "return window.__erreurs.length;"), Json(0));

    // Ctrl+Alt+P takes a whole-screen capture.
    const size_t avant = px.nombre_captures();
    ASSERT_TRUE(test::xdotool(px.x.affichage(), {"key", "ctrl+alt+p"}));
    EXPECT_TRUE(test::attendre_que([&] { return px.nombre_captures() == avant + 1; })) << px.diagnostic();

    // A combination another program holds first is refused, and the slot
    // keeps its trigger.
    test::FenetreTemoin autre(px.x.affichage(), 0, 0, 1, 1);
    ASSERT_TRUE(autre.saisir_touche("k", ControlMask | Mod1Mask | ShiftMask));
    const Json refus = px.appeler(PRINCIPALE, "captures_regler_raccourci",
                                  {{"case", "texte"}, {"type", "clavier"}, {"combinaison", "Ctrl+Alt+Shift+K"}});
    EXPECT_EQ(refus.value("erreur", Json()),
              "Le serveur X refuse Ctrl + Alt + Maj + K : cette combinaison est déjà prise.");
    EXPECT_EQ(px.reponse(PRINCIPALE, "captures_etat_raccourci")["texte"]["combinaison"], "Ctrl+Alt+T");

    // Alt + button 9 over another program's window: the secondary slot
    // starts, the window sees neither press nor release.
    test::FenetreTemoin temoin(px.x.affichage(), 1000, 600, 200, 150);
    ASSERT_TRUE(temoin.attendre_affichage());
    ASSERT_TRUE(test::xdotool(px.x.affichage(), {"mousemove", "1100", "675"}));
    const std::vector<std::string> clic = {"keydown", "alt", "click", "9", "keyup", "alt", "click", "1"};
    ASSERT_TRUE(test::xdotool(px.x.affichage(), clic));
    EXPECT_TRUE(temoin.jusqu_a(1).empty());
    px.fermer_selection_ouverte();

    // Suspended, as while the settings page listens: the click is the window's.
    px.reponse(PRINCIPALE, "captures_suspendre_raccourci", {{"suspendu", true}});
    ASSERT_TRUE(test::xdotool(px.x.affichage(), clic));
    EXPECT_EQ(temoin.jusqu_a(1), (std::vector<std::pair<int, unsigned>>{{ButtonPress, 9}, {ButtonRelease, 9}}));
    const Json repris = px.reponse(PRINCIPALE, "captures_suspendre_raccourci", {{"suspendu", false}});
    EXPECT_EQ(repris["principal"]["etat"], "enregistre");

    const auto png = px.c->capturer(PRINCIPALE);
    ASSERT_TRUE(png.has_value()) << png.error();
    test::garder_artefact("principale-raccourcis.png", *png);
}
