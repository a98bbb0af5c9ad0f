// What a user does with the windows, played with xdotool: answering the
// confirmation box and dragging a window by its page. Each test has an X
// server of its own, since the pointer and the keyboard focus are shared by
// everything on a display.
#include <cstdio>

#include "hote/essai.hpp"
#include "outils/xvfb.hpp"

using namespace pixomare;
using test::HoteEssai;
using test::XvfbPrive;

namespace {

// Runs the command through the shell and collects all of its output in chunks of up to 256 bytes.
// If popen fails, the result is empty.
std::string sortie_de(const std::string& commande) {
    std::string texte;
    if (FILE* f = ::popen(commande.c_str(), "r")) {
        char tampon[256];
        while (std::fgets(tampon, sizeof tampon, f)) texte += tampon;
        ::pclose(f);
    }
    return texte;
}

void xdotool(const std::string& affichage, const std::string& arguments) {
    const std::string commande = "DISPLAY=" + affichage + " xdotool " + arguments;
    // Expects the command to exit with 0, and logs it if it does not.
    EXPECT_EQ(std::system(commande.c_str()), 0) << commande;
}

// Opens the box from the page without waiting for it, answers it with a
// key, and gives what the page's promise settled with.
Json confirmer_avec(HoteEssai& h, const std::string& affichage, const std::string& label, const std::string& touche) {
    // The script does not wait for the box. window.reponse holds 'attente' until the promise
    // settles with the answer, or with "rejet " and the error.
    h.js(label, R"(
        window.reponse = 'attente';
        window.__PIXOMARE__
          .confirmer('Supprimer cette capture ?', { titre: 'Boîte essai', genre: 'avertissement', ok: 'Confirmer', annuler: 'Annuler' })
          .then((r) => (window.reponse = r), (e) => (window.reponse = 'rejet ' + e));
        return true;)");
    // search --sync waits for a window whose title is exactly the box's, for at most 20 seconds.
    // head keeps the first id found.
    const std::string fenetre =
        sortie_de("DISPLAY=" + affichage + " timeout 20 xdotool search --sync --name '^Boîte essai$' | head -n 1");
    // Empty output means the box never appeared within the timeout.
    if (fenetre.empty()) {
        ADD_FAILURE() << "no confirmation box";
        return Json();
    }
    xdotool(affichage, "windowfocus --sync " + fenetre);
    xdotool(affichage, "key " + touche);
    // Waits until the promise has settled before reading the answer.
    h.attendre(label, "return window.reponse !== 'attente';");
    return h.js(label, "return window.reponse;");
}

}  // namespace

TEST(Interactions, LaBoiteDeConfirmationRepondVraiSeulementPourOk) {
    XvfbPrive x("1280x800x24");
    HoteEssai h({"principale=essai.html", "pastille=essai.html"}, {}, {{"DISPLAY", x.affichage()}});
    // Return presses the default button, Annuler, so the answer is false. Escape also gives false.
    // Tab moves to Confirmer, and Return then gives true.
    EXPECT_EQ(confirmer_avec(h, x.affichage(), "principale", "Return"), Json(false)) << "Annuler is the default button";
    EXPECT_EQ(confirmer_avec(h, x.affichage(), "pastille", "Escape"), Json(false));
    EXPECT_EQ(confirmer_avec(h, x.affichage(), "principale", "Tab Return"), Json(true)) << "Confirmer follows Annuler";
}

TEST(Interactions, LaPageDemarreLeDeplacementDeSaFenetre) {
    XvfbPrive x("1280x800x24");
    HoteEssai h({"principale=essai.html"}, {}, {{"DISPLAY", x.affichage()}});
    EXPECT_EQ(h.fenetre({{"op", "creer"},
                         {"options",
                          {{"label", "pastille"},
                           {"x", 300},
                           {"y", 200},
                           {"largeur", 200},
                           {"hauteur", 100},
                           {"decoree", false}}}}),
              (Json{{"ok", nullptr}}));
    h.attendre_page("pastille");
    EXPECT_TRUE(test::attendre_que([&] {
        // The press must come only once the window is at its requested place. Otherwise the point
        // 350,250 might not fall inside it.
        return h.fenetre({{"op", "geometrie"}, {"label", "pastille"}})["ok"]["x"] == 300;
    }));
    h.js("pastille", R"(
        window.deplacement = 'attente';
        addEventListener('mousedown', () =>
          window.__PIXOMARE__.demarrerDeplacement().then(() => (window.deplacement = 'commencé'), (e) => (window.deplacement = e)));
        return true;)");

    // The press lands 50,50 from the window's corner at 300,200, and the page's mousedown listener
    // starts the move.
    xdotool(x.affichage(), "mousemove --sync 350 250 mousedown 1");
    EXPECT_TRUE(h.attendre("pastille", "return window.deplacement !== 'attente';"));
    EXPECT_EQ(h.js("pastille", "return window.deplacement;"), Json("commencé"));
    xdotool(x.affichage(), "mousemove --sync 400 300");
    xdotool(x.affichage(), "mousemove --sync 450 350");
    xdotool(x.affichage(), "mouseup 1");
    // The pointer moves by 100,100, from 350,250 to 450,350, so the window goes from 300,200 to
    // 400,300.
    EXPECT_TRUE(test::attendre_que([&] {
        const auto g = h.fenetre({{"op", "geometrie"}, {"label", "pastille"}})["ok"];
        return g["x"] == 400 && g["y"] == 300;
    })) << h.fenetre({{"op", "geometrie"}, {"label", "pastille"}});
    // Once the button is released, a new request is rejected with this message.
    EXPECT_EQ(
        h.js("pastille",
             "try { await window.__PIXOMARE__.demarrerDeplacement(); return 'commencé'; } catch (e) { return e; }"),
        Json("Aucun appui de souris à suivre pour déplacer la fenêtre."))
        << "a released button has nothing more to move";
}
