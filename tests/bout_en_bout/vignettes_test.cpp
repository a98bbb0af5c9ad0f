// The thumbnail stack on the real program under a private X server: real
// whole-screen captures fill it, a deletion and the setting empty it, seen
// through the stack's page, X's own window list and a screen copy (maim);
// a card dragged with real X input lands in another application's window.
#include <glib.h>

#include "outils/pilote.hpp"
#include "outils/xvfb.hpp"

#include <signal.h>

#include <fstream>
#include <sstream>

using namespace pixomare;
using namespace std::chrono_literals;

namespace {

// Page names: every js, appeler, attendre and capturer call takes one of these as its first
// argument to choose which page of the program the script or command runs in.
constexpr const char* PASTILLE = "pastille";
constexpr const char* VIGNETTES = "vignettes";

// A set, non-empty PIXOMARE_ARTEFACTS in the environment wins; an unset or empty one falls back to
// the built-in PIXOMARE_ARTEFACTS path.
std::filesystem::path dossier_artefacts() {
    if (const char* d = std::getenv("PIXOMARE_ARTEFACTS"); d && *d) return d;
    return PIXOMARE_ARTEFACTS;
}

// Position and size as xdotool getwindowgeometry --shell reports them, in screen pixels.
struct Geometrie {
    int x = 0, y = 0, largeur = 0, hauteur = 0;
};

// A private X display with a temporary folder for the runs it starts; members are destroyed in
// reverse order, so the X server goes before the folder.
struct Bureau {
    test::DossierTemp d;
    test::XvfbPrive x{"1280x800x24"};
    // Numbers each tool run, so each gets its own output folder: outil-1, outil-2, and so on.
    int n = 0;

    // Paints test::motif_test over the whole 1280x800 root, matching the server's screen size.
    Bureau() { test::ClientX(x.affichage()).poser_fond(test::motif_test(1280, 800)); }

    // Runs /usr/bin/<programme> on the private display and waits up to 20 s. Unless echec_permis
    // is set, a non-zero exit or a run still going after 20 s fails the test, but the test goes
    // on. Standard output comes back either way.
    std::string outil(const std::string& programme, const std::vector<std::string>& args, bool echec_permis = false) {
        test::Processus p("/usr/bin/" + programme, args, {{"DISPLAY", x.affichage()}},
                          d / ("outil-" + std::to_string(++n)));
        const auto code = p.attendre(20s);
        if (!echec_permis) {
            EXPECT_EQ(code, 0) << programme << "\n" << p.sortie_erreur();
        }
        return p.sortie_standard();
    }

    // The one visible window of that exact title, where X has it.
    std::optional<Geometrie> fenetre(const std::string& titre) {
        // The title is anchored with ^ and $, so "Pixomare" does not match "Pixomare, vignettes".
        // Finding no window is a normal answer here, so a failing exit is allowed.
        std::istringstream ids(outil("xdotool", {"search", "--onlyvisible", "--name", "^" + titre + "$"}, true));
        std::string id;
        // Empty output means no such window. Otherwise only the first id is looked at.
        if (!(ids >> id)) return std::nullopt;
        std::istringstream g(outil("xdotool", {"getwindowgeometry", "--shell", id}));
        Geometrie r;
        // Each KEY=value line is split at its first '='. Only the four keys kept here are stored;
        // the rest are read and dropped.
        for (std::string ligne; std::getline(g, ligne);) {
            const auto eg = ligne.find('=');
            if (eg == std::string::npos) continue;
            const std::string k = ligne.substr(0, eg);
            const int v = std::stoi(ligne.substr(eg + 1));
            if (k == "X") r.x = v;
            if (k == "Y") r.y = v;
            if (k == "WIDTH") r.largeur = v;
            if (k == "HEIGHT") r.hauteur = v;
        }
        return r;
    }

    // The same wait as test::attendre_que, with a 20 s default.
    template <class P>
    bool attendre_que(P pred, std::chrono::milliseconds delai = 20s) {
        return test::attendre_que(pred, delai);
    }

    // maim -g takes WxH+X+Y. For example, (10, 20, 300, 400) gives "300x400+10+20". The artefacts
    // folder is created first, so the file can be written.
    void photographier(int x, int y, int l, int h, const std::string& nom) {
        std::filesystem::create_directories(dossier_artefacts());
        const std::string zone =
            std::to_string(l) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y);
        outil("maim", {"-g", zone, (dossier_artefacts() / nom).string()});
    }
};

// Starts the real binary with HOME, the runtime folder, data and config all under racine, so each
// run has its own files and control socket. PIXOMARE_INSTANCE is given no value.
struct Programme : test::Pilote {
    Programme(Bureau& b, const std::filesystem::path& racine) {
        std::map<std::string, std::optional<std::string>> env = {{"DISPLAY", b.x.affichage()},
                                                                 {"HOME", (racine / "maison").string()},
                                                                 {"XDG_RUNTIME_DIR", racine.string()},
                                                                 {"XDG_DATA_HOME", (racine / "donnees").string()},
                                                                 {"XDG_CONFIG_HOME", (racine / "config").string()},
                                                                 {"PIXOMARE_INSTANCE", std::nullopt}};
        std::filesystem::create_directories(racine / "maison");
        p = std::make_unique<test::Processus>(PIXOMARE_BINAIRE, std::vector<std::string>{}, env, d / "pixomare");
        // The control socket lies in racine, which is the program's XDG_RUNTIME_DIR.
        connecter(racine / "fr.talvene.pixomare.controle");
    }
    // The control connection is dropped before SIGTERM. The destructor then waits up to 20 s for
    // the process to end.
    ~Programme() {
        c.reset();
        p->signaler(SIGTERM);
        p->attendre(20s);
    }
    // The ids of the cards the stack's page shows, top to bottom, once their pictures are drawn.
    Json cartes() {
        // Returns null until every card image has loaded with a non-zero width. A comparison with
        // a list of ids therefore only passes once the pictures are drawn. With no cards, every()
        // is true and the result is [].
        return js(VIGNETTES,
                  "const c = [...document.querySelectorAll('[data-testid=\"vignette-carte\"]')];"
                  "const prets = [...document.querySelectorAll('[data-testid=\"vignette-image\"]')].every((i) => "
                  "i.complete && i.naturalWidth > 0);"
                  "return prets ? c.map((e) => Number(e.dataset.id)) : null;");
    }
};

}  // namespace

TEST(BoutEnBout, PileDeVignettes) {
    Bureau b;
    const auto racine = b.d.chemin() / "session";
    std::filesystem::create_directories(racine);
    // Owner-only access (0700) on racine, which serves as XDG_RUNTIME_DIR; the XDG base directory
    // rules require that mode.
    std::filesystem::permissions(racine, std::filesystem::perms::owner_all);
    Programme px(b, racine);
    ASSERT_TRUE(px.c);
    ASSERT_TRUE(px.attendre(PASTILLE, "return !!document.querySelector('[data-testid=\"pastille-corps\"]');", 30s))
        << px.p->sortie_erreur();
    // The optional is empty while no capture exists, so the stack window must not be there yet.
    EXPECT_FALSE(b.fenetre("Pixomare, vignettes")) << "no card, no stack";

    std::vector<int64_t> ids;
    for (int i = 0; i < 3; ++i) {
        const Json r = px.appeler(PASTILLE, "captures_ecran_entier", Json::object());
        ASSERT_TRUE(r.contains("ok")) << r.dump() << "\n" << px.p->sortie_erreur();
        ids.push_back(r.at("ok").at("id").get<int64_t>());
    }
    // Newest first: the third capture is at the top of the stack.
    const Json attendu = Json{ids[2], ids[1], ids[0]};
    ASSERT_TRUE(b.attendre_que([&] { return px.cartes() == attendu; }, 30s)) << px.cartes().dump() << "\n"
                                                                             << px.p->sortie_erreur();

    // One card column right below the pill, three cards tall.
    const auto pastille = b.fenetre("Pixomare");
    ASSERT_TRUE(pastille);
    std::optional<Geometrie> pile;
    ASSERT_TRUE(b.attendre_que([&] {
        pile = b.fenetre("Pixomare, vignettes");
        // Per the arithmetic checked here, three cards make 3*140+40 = 460 px, two make 320 and
        // one makes 180.
        return pile && pile->hauteur == 3 * 140 + 40;
    }));
    // The stack shares the pill's left edge and begins where the pill ends.
    EXPECT_EQ(pile->x, pastille->x);
    EXPECT_EQ(pile->y, pastille->y + pastille->hauteur);
    EXPECT_EQ(pile->largeur, 216);
    // A 10 px margin around the pill and the stack together: shift left and up by 10, grow by 20.
    b.photographier(pastille->x - 10, pastille->y - 10, pastille->largeur + 20, pastille->hauteur + pile->hauteur + 20,
                    "vignettes-trois-cartes.png");
    // If capturer gives nothing, no page image is written.
    if (const auto png = px.c->capturer(VIGNETTES); png) {
        std::ofstream(dossier_artefacts() / "vignettes-page.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }

    // Deleting a capture from the gallery takes its card away.
    px.appeler(PASTILLE, "principale_ouvrir", {{"section", "galerie"}});
    // Waits for the gallery to list all three captures before deleting one.
    ASSERT_TRUE(px.attendre("principale",
                            "return document.querySelectorAll('[data-testid=\"capture-carte\"]').length === 3;", 30s));
    // Deletes the middle capture. The stack should then show ids[2], ids[0] and shrink to 320 px.
    const Json suppression = px.appeler("principale", "captures_supprimer", {{"id", ids[1]}});
    ASSERT_TRUE(suppression.contains("ok")) << suppression.dump();
    ASSERT_TRUE(b.attendre_que([&] { return px.cartes() == Json{ids[2], ids[0]}; })) << px.cartes().dump();
    ASSERT_TRUE(b.attendre_que([&] {
        const auto g = b.fenetre("Pixomare, vignettes");
        return g && g->hauteur == 2 * 140 + 40;
    }));

    // Switching the stack off closes it.
    const Json arret = px.appeler(PASTILLE, "vignettes_activer", {{"actif", false}});
    // The answer carries the new state, false. If "ok" is missing, value() gives null and the
    // check fails.
    ASSERT_EQ(arret.value("ok", Json()), false) << arret.dump();
    ASSERT_TRUE(b.attendre_que([&] { return !b.fenetre("Pixomare, vignettes"); }));
    // With the stack off, no cards remain, so cartes() gives an empty array, not null.
    EXPECT_EQ(px.cartes(), Json::array());
    EXPECT_EQ(px.appeler(PASTILLE, "vignettes_actives", Json::object()).value("ok", Json()), false);
}

namespace {

// The drop window of the test, and what it says it saw.
struct CibleDepot {
    // Starts PIXOMARE_CIBLE_DEPOT with x, y, width and height as arguments. It reports on standard
    // output in lines that begin "pret", "survol " and "uris ".
    std::unique_ptr<test::Processus> p;
    CibleDepot(Bureau& b, int x, int y, int l, int h) {
        p = std::make_unique<test::Processus>(
            PIXOMARE_CIBLE_DEPOT,
            std::vector<std::string>{std::to_string(x), std::to_string(y), std::to_string(l), std::to_string(h)},
            std::map<std::string, std::optional<std::string>>{{"DISPLAY", b.x.affichage()}}, b.d / "cible");
    }
    // Stops the drop window with SIGTERM and gives it up to 5 s to end.
    ~CibleDepot() {
        p->signaler(SIGTERM);
        p->attendre(5s);
    }
    // The lines that begin with `debut`, without it.
    std::vector<std::string> lignes(const std::string& debut) const {
        // Rereads all the output on each call, so counts only grow. rfind(debut, 0) == 0 is a
        // prefix test: "survol a/b" with "survol " gives "a/b".
        std::vector<std::string> r;
        std::istringstream sortie(p->sortie_standard());
        for (std::string l; std::getline(sortie, l);)
            if (l.rfind(debut, 0) == 0) r.push_back(l.substr(debut.size()));
        return r;
    }
};

// Splits on whitespace with no quoting, so no argument can contain a space. A failing xdotool run
// fails the test.
void xdotool(Bureau& b, const std::string& arguments) {
    std::istringstream mots(arguments);
    std::vector<std::string> args;
    for (std::string m; mots >> m;) args.push_back(m);
    b.outil("xdotool", args);
}

// The pointer, button held, travels over the drop window in small steps
// until the window says a drag entered it.
bool amener_sur(Bureau& b, const CibleDepot& cible, int x, int y) {
    // Only a "survol" line newer than this count counts. This matters because one test drags over
    // the same window three times.
    const size_t avant = cible.lignes("survol ").size();
    int pas = 0;
    return b.attendre_que([&] {
        // x alternates with x+6 (0, 6, 0, 6, ...), so every call really moves the pointer and the
        // drag gets a fresh motion event.
        xdotool(b, "mousemove " + std::to_string(x + (pas++ % 2) * 6) + " " + std::to_string(y));
        return cible.lignes("survol ").size() > avant;
    });
}

}  // namespace

TEST(BoutEnBout, GlisserUneVignetteVersUneApplication) {
    Bureau b;
    const auto racine = b.d.chemin() / "session";
    std::filesystem::create_directories(racine);
    std::filesystem::permissions(racine, std::filesystem::perms::owner_all);
    Programme px(b, racine);
    ASSERT_TRUE(px.c);
    ASSERT_TRUE(px.attendre(PASTILLE, "return !!document.querySelector('[data-testid=\"pastille-corps\"]');", 30s))
        << px.p->sortie_erreur();

    const Json prise = px.appeler(PASTILLE, "captures_ecran_entier", Json::object());
    ASSERT_TRUE(prise.contains("ok")) << prise.dump() << "\n" << px.p->sortie_erreur();
    const int64_t id = prise.at("ok").at("id").get<int64_t>();
    ASSERT_TRUE(b.attendre_que([&] { return px.cartes() == Json{id}; }, 30s)) << px.cartes().dump();
    std::optional<Geometrie> pile;
    ASSERT_TRUE(b.attendre_que([&] {
        pile = b.fenetre("Pixomare, vignettes");
        return pile && pile->hauteur == 140 + 40;
    }));

    gchar* uri_brute = g_filename_to_uri(prise.at("ok").at("rendu").get<std::string>().c_str(), nullptr, nullptr);
    ASSERT_NE(uri_brute, nullptr);
    const std::string uri = uri_brute;
    g_free(uri_brute);

    // The drop window stands below the stack, clear of it.
    const int cx = 80, cy = 450, cl = 400, ch = 300;
    // The drop window's top edge, at 450, must lie below the stack's bottom edge.
    ASSERT_LT(pile->y + pile->hauteur, cy) << "the stack overlaps the drop window";
    CibleDepot cible(b, cx, cy, cl, ch);
    // Waits until the drop window prints "pret" before any pointer moves.
    ASSERT_TRUE(b.attendre_que([&] { return !cible.lignes("pret").empty(); })) << cible.p->sortie_erreur();

    // The user's own gesture: press on the card, travel past 4 px, carry it
    // over the window and let go.
    const int carte_x = pile->x + 60, carte_y = pile->y + 8 + 66;
    // Press, then a 10 px move and a further 30 px move. Both are past the 4 px threshold before
    // the pointer heads for the drop window.
    xdotool(b, "mousemove " + std::to_string(carte_x) + " " + std::to_string(carte_y) + " mousedown 1");
    xdotool(b, "mousemove " + std::to_string(carte_x - 10) + " " + std::to_string(carte_y));
    xdotool(b, "mousemove " + std::to_string(carte_x - 40) + " " + std::to_string(carte_y + 5));
    ASSERT_TRUE(amener_sur(b, cible, cx + 150, cy + 120)) << cible.p->sortie_standard() << "\n"
                                                          << px.p->sortie_erreur();
    // The latest "survol" line lists the types the drag offers.
    EXPECT_EQ(cible.lignes("survol ").back(), "text/uri-list x-special/gnome-copied-files");
    b.photographier(0, 0, 1280, 800, "vignettes-glisser.png");
    xdotool(b, "mouseup 1");
    ASSERT_TRUE(b.attendre_que([&] { return !cible.lignes("uris ").empty(); }))
        << cible.p->sortie_standard() << px.p->sortie_erreur();
    // Lines of a URI list end in CRLF, and the drop window prints them escaped. So the expected
    // text is the URI followed by a literal backslash-r backslash-n.
    EXPECT_EQ(cible.lignes("uris "), std::vector<std::string>{uri + "\\r\\n"});
    EXPECT_EQ(px.js(VIGNETTES, "return document.querySelectorAll('[role=\"alert\"]').length;"), 0);

    // The command's own answer: a press held on the stack (off the card),
    // the drag started from the page, dropped, then cancelled with Escape.
    const std::string lancer =
        "window.__fin = null;"
        "window.__PIXOMARE__.invoke('vignette_glisser', { id: " +
        std::to_string(id) +
        " })"
        ".then((r) => { window.__fin = { ok: r }; }, (e) => { window.__fin = { erreur: e }; });"
        "return true;";
    // Polls until the invoke promise has set window.__fin. If the wait runs out, r stays null and
    // the contains("ok") check fails.
    const auto fin = [&] {
        Json r;
        b.attendre_que([&] {
            r = px.js(VIGNETTES, "return window.__fin;");
            return !r.is_null();
        });
        return r;
    };
    // The first pass drops on the window; the second cancels with Escape.
    for (const bool deposer : {true, false}) {
        SCOPED_TRACE(deposer ? "dépôt" : "Échap");
        // The button is held before vignette_glisser is invoked, so the command starts its drag
        // while the press is still down.
        xdotool(b, "mousemove " + std::to_string(pile->x + 100) + " " + std::to_string(pile->y + 3) + " mousedown 1");
        // The script clears window.__fin first, so the previous pass's result is not read.
        ASSERT_EQ(px.js(VIGNETTES, lancer), true);
        ASSERT_TRUE(amener_sur(b, cible, cx + 200, cy + 100)) << cible.p->sortie_standard() << "\n"
                                                              << px.p->sortie_erreur();
        if (deposer) {
            xdotool(b, "mouseup 1");
        } else {
            xdotool(b, "key Escape");
        }
        const Json r = fin();
        ASSERT_TRUE(r.contains("ok")) << r.dump();
        EXPECT_EQ(r.at("ok").at("depose"), deposer);
        EXPECT_TRUE(r.at("ok").at("dureeMs").is_number_unsigned()) << r.dump();
        // Escape ends the drag but leaves the button down, so it is released before the next pass
        // or the end of the test.
        if (!deposer) xdotool(b, "mouseup 1");
    }
    // One list came from the hand-made drag and one from the dropping pass; the Escape pass adds
    // none.
    EXPECT_EQ(cible.lignes("uris ").size(), 2u) << "a cancelled drag delivers nothing";
}
