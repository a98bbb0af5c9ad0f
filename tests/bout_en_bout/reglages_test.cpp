// The settings view on the real program: launch with the session switched
// off and on again changes the autostart entry, a row whose command is not
// there shows its refusal in its own place; a shortcut recorded with real
// keys starts its action from anywhere; and a card's menu pops up when the
// page asks for it.
#include "bout_en_bout/programme.hpp"
#include "bout_en_bout/souris_x.hpp"

using namespace pixomare;
using namespace std::chrono_literals;
using test::PASTILLE;
using test::PRINCIPALE;
using test::SELECTION;

namespace {

// Yields a JS expression, not a statement; the optional chaining makes it null when the switch is
// absent, so comparisons with 'true' or 'false' just stay false.
std::string etat_interrupteur(const std::string& testid) {
    return "document.querySelector('[data-testid=\"" + testid + "\"]')?.getAttribute('aria-checked')";
}

// Any .desktop file counts; a missing folder sets the error code, the loop runs zero times and the
// answer is false.
bool entree_presente(const std::filesystem::path& dossier) {
    std::error_code e;
    for (const auto& f : std::filesystem::directory_iterator(dossier, e))
        if (f.path().extension() == ".desktop") return true;
    return false;
}

}  // namespace

TEST(BoutEnBout, ReglagesLancementAvecLaSessionEtRangeesSansCommande) {
    test::Pixomare px;
    ASSERT_TRUE(px.c);
    ASSERT_TRUE(px.attendre(PASTILLE, "return !!window.__PIXOMARE__ && document.readyState === 'complete';", 30s))
        << px.diagnostic();
    // XDG_CONFIG_HOME points at the temporary folder's config, so the entry lands under it.
    const auto autostart = px.d / "config" / "autostart";
    // Polled rather than checked once, since the entry may be written after the page is ready.
    EXPECT_TRUE(test::attendre_que([&] { return entree_presente(autostart); }))
        << "launch with the session is on by default";

    // The switch must read 'true' before it is clicked, matching the default checked above.
    px.reponse(PASTILLE, "principale_ouvrir", {{"section", "reglages"}});
    ASSERT_TRUE(px.attendre(PRINCIPALE, "return " + etat_interrupteur("settings-demarrage") + " === 'true';", 30s))
        << px.diagnostic();
    // Exactly these headings, in this order.
    EXPECT_EQ(px.js(PRINCIPALE, "return [...document.querySelectorAll('h2')].map((h) => h.textContent);"),
              Json::array({"Capture", "Application", "Vidéo"}));
    EXPECT_TRUE(
        px.attendre(PRINCIPALE, "return document.body.textContent.includes('Lancer Pixomare avec la session');"));

    // Each click is checked three ways: the switch's state, the entry on disk, and the core's own
    // answer.
    px.js(PRINCIPALE, "document.querySelector('[data-testid=\"settings-demarrage\"]').click(); return true;");
    ASSERT_TRUE(px.attendre(PRINCIPALE, "return " + etat_interrupteur("settings-demarrage") + " === 'false';"));
    // Checked with no wait once the switch reads 'false', so the entry must already be gone by
    // then.
    EXPECT_FALSE(entree_presente(autostart));
    EXPECT_EQ(px.reponse(PRINCIPALE, "demarrage_lire"), Json(false));

    px.js(PRINCIPALE, "document.querySelector('[data-testid=\"settings-demarrage\"]').click(); return true;");
    ASSERT_TRUE(px.attendre(PRINCIPALE, "return " + etat_interrupteur("settings-demarrage") + " === 'true';"));
    EXPECT_TRUE(entree_presente(autostart));
    EXPECT_EQ(px.reponse(PRINCIPALE, "demarrage_lire"), Json(true));

    // The captures folder is read by the core and shown as it is.
    const std::string dossier = px.reponse(PRINCIPALE, "captures_dossier");
    // The path is JSON-quoted, so quotes or backslashes in it still compare as plain text.
    EXPECT_TRUE(px.attendre(
        PRINCIPALE, "return document.querySelector('[data-testid=\"settings-dossier-chemin\"]')?.textContent === " +
                        Json(dossier).dump() + ";"));

    // Every row reads on its own: one that the core cannot answer says why in French, in its place.
    const Json vignettes = px.appeler(PRINCIPALE, "vignettes_actives", Json::object());
    // appeler rather than reponse, since reponse would fail the test on a rejection; a rejected
    // command instead has its message shown in its row's own error element.
    if (vignettes.contains("ok")) {
        // The floating thumbnail switched off and back on, stored each time.
        const std::string cle = "settings-vignettes";
        ASSERT_TRUE(px.attendre(PRINCIPALE, "return " + etat_interrupteur(cle) + " === 'true';"));
        px.js(PRINCIPALE, "document.querySelector('[data-testid=\"settings-vignettes\"]').click(); return true;");
        ASSERT_TRUE(px.attendre(PRINCIPALE, "return " + etat_interrupteur(cle) + " === 'false';"));
        EXPECT_EQ(px.reponse(PRINCIPALE, "vignettes_actives"), Json(false));
        px.js(PRINCIPALE, "document.querySelector('[data-testid=\"settings-vignettes\"]').click(); return true;");
        ASSERT_TRUE(px.attendre(PRINCIPALE, "return " + etat_interrupteur(cle) + " === 'true';"));
        EXPECT_EQ(px.reponse(PRINCIPALE, "vignettes_actives"), Json(true));
    } else {
        EXPECT_TRUE(px.attendre(
            PRINCIPALE,
            "return document.querySelector('[data-testid=\"settings-vignettes-erreur\"]')?.textContent === " +
                vignettes["erreur"].dump() + ";"))
            << vignettes.dump();
        // rfind at position 0 returning 0 is a starts-with test.
        EXPECT_EQ(vignettes["erreur"].get<std::string>().rfind("La commande ", 0), 0u) << vignettes.dump();
    }

    const auto png = px.c->capturer(PRINCIPALE);
    ASSERT_TRUE(png.has_value()) << png.error();
    test::garder_artefact("principale-reglages.png", *png);
}

TEST(BoutEnBout, ReglagesUnRaccourciEnregistreAuClavierDeclencheSaCapture) {
    test::Pixomare px;
    ASSERT_TRUE(px.c);
    ASSERT_TRUE(px.attendre(PASTILLE, "return !!window.__PIXOMARE__ && document.readyState === 'complete';", 30s))
        << px.diagnostic();
    px.reponse(PASTILLE, "principale_ouvrir", {{"section", "reglages"}});
    // A JS expression reused in several scripts below.
    const std::string bouton = "document.querySelector('[data-testid=\"settings-captures-raccourci-texte\"]')";
    ASSERT_TRUE(px.attendre(PRINCIPALE, "return " + bouton + "?.disabled === false;", 30s)) << px.diagnostic();

    // A real click on the text row's recorder, then real keys.
    test::SourisX souris(px.x.affichage());
    ASSERT_TRUE(souris.trouver_fenetre("Pixomare", 1100, 740));
    // The button's centre in page coordinates, rounded to whole pixels for the real click.
    const Json centre =
        px.js(PRINCIPALE, "const r = " + bouton +
                              ".getBoundingClientRect();"
                              "return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];");
    ASSERT_TRUE(centre.is_array() && centre.size() == 2) << centre.dump();
    souris.cliquer({centre[0].get<int>(), centre[1].get<int>()});
    // The recorder must be listening before the keys are sent, or they would not be recorded.
    ASSERT_TRUE(px.attendre(PRINCIPALE, "return " + bouton + ".dataset.ecoute === 'true';")) << px.diagnostic();
    souris.touche("ctrl+alt+k");
    // On failure the recorder's error text, or null, is printed.
    ASSERT_TRUE(px.attendre(PRINCIPALE,
                            "return document.querySelector('[data-testid=\"settings-captures-raccourci-texte-etat\"]')"
                            "?.textContent === 'Enregistré';"))
        << px.js(PRINCIPALE,
                 "return document.querySelector('[data-testid=\"settings-captures-raccourci-erreur\"]')?.textContent "
                 "?? null;")
               .dump();
    const Json etat = px.reponse(PRINCIPALE, "captures_etat_raccourci");
    // The core stores the combination in its "Ctrl+Alt+K" form, not as the keys were named to
    // xdotool.
    EXPECT_EQ(etat["texte"]["combinaison"], "Ctrl+Alt+K") << etat.dump();
    EXPECT_EQ(etat["texte"]["etat"], "enregistre") << etat.dump();
    const auto png = px.c->capturer(PRINCIPALE);
    ASSERT_TRUE(png.has_value()) << png.error();
    test::garder_artefact("principale-reglages-raccourci.png", *png);

    // From anywhere, the new combination opens the overlay in text mode.
    ASSERT_TRUE(px.selection_fermee());
    // The overlay was checked closed first, so it is this key that opens it.
    souris.touche("ctrl+alt+k");
    ASSERT_TRUE(px.selection_prete()) << px.diagnostic();
    EXPECT_TRUE(px.attendre(SELECTION, "return !!document.querySelector('[data-testid=\"selection-mode-texte\"]');"));
    souris.touche("Escape");
    EXPECT_TRUE(px.selection_fermee()) << px.diagnostic();
}

TEST(BoutEnBout, LeMenuDUneCarteSOuvreAuPointeurDemandeParLaPage) {
    test::Pixomare px;
    ASSERT_TRUE(px.c);
    ASSERT_TRUE(px.attendre(PASTILLE, "return !!window.__PIXOMARE__ && document.readyState === 'complete';", 30s))
        << px.diagnostic();
    // A capture is taken first so the gallery has a card whose menu can be asked for.
    const Json capture = px.reponse(PASTILLE, "captures_ecran_entier");
    ASSERT_TRUE(capture.is_object());
    px.reponse(PASTILLE, "principale_ouvrir", {{"section", "galerie"}});
    ASSERT_TRUE(px.attendre(PRINCIPALE, "return !!document.querySelector('[data-testid=\"capture-carte\"]');", 30s));

    // Asked by the page through its command, as its right click does: no GTK event is current.
    const std::string avant =
        test::sortie_commande("DISPLAY=" + px.x.affichage() + " xdotool search --onlyvisible --name '' 2>/dev/null");
    // Visible windows are listed before and after; any change in the list counts as the menu being
    // mapped.
    px.reponse(PRINCIPALE, "captures_menu", {{"id", capture["id"]}});
    EXPECT_TRUE(test::attendre_que([&] {
        return test::sortie_commande("DISPLAY=" + px.x.affichage() +
                                     " xdotool search --onlyvisible --name '' 2>/dev/null") != avant;
    })) << "no menu window was mapped";
    // The program's stderr must not carry this message.
    EXPECT_EQ(px.diagnostic().find("no trigger event"), std::string::npos) << px.diagnostic();
    // Escape leaves the popped-up menu.
    test::SourisX(px.x.affichage()).touche("Escape");
}
