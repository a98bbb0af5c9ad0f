// The pill on the real program under a private X server, with and without a
// compositing manager: driven by real X input (xdotool), seen through real
// screen copies (maim), its place kept across a restart.
#include "outils/pilote.hpp"
#include "outils/xvfb.hpp"
#include "outils/entrees_x.hpp"

#include <X11/Xlib.h>
#include <signal.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>

using namespace pixomare;
using namespace std::chrono_literals;

namespace {

constexpr const char* PASTILLE = "pastille";
constexpr const char* PRINCIPALE = "principale";
constexpr const char* SELECTION = "capture-selection";

std::filesystem::path dossier_artefacts() {
    if (const char* d = std::getenv("PIXOMARE_ARTEFACTS"); d && *d) return d;
    return PIXOMARE_ARTEFACTS;
}

struct Geometrie {
    int x = 0, y = 0, largeur = 0, hauteur = 0;
};

struct Bureau {
    test::DossierTemp d;
    test::XvfbPrive x{"1280x800x24"};
    std::unique_ptr<test::Processus> compositeur;
    int n = 0;

    explicit Bureau(bool avec_compositeur) {
        test::ClientX(x.affichage()).poser_fond(test::motif_test(1280, 800));
        if (avec_compositeur)
            compositeur = std::make_unique<test::Processus>(
                "/usr/bin/xcompmgr", std::vector<std::string>{},
                std::map<std::string, std::optional<std::string>>{{"DISPLAY", x.affichage()}}, d / "xcompmgr");
    }
    ~Bureau() {
        if (compositeur) {
            compositeur->signaler(SIGTERM);
            compositeur->attendre(5s);
        }
    }

    // An outside tool on this display; its standard output.
    // (A search that finds nothing fails: that is an answer, not a fault.)
    std::string outil(const std::string& programme, const std::vector<std::string>& args, bool echec_permis = false) {
        test::Processus p("/usr/bin/" + programme, args, {{"DISPLAY", x.affichage()}},
                          d / ("outil-" + std::to_string(++n)));
        const auto code = p.attendre(20s);
        if (!echec_permis) {
            EXPECT_EQ(code, 0) << programme << " " << (args.empty() ? "" : args.front()) << "\n" << p.sortie_erreur();
        }
        return p.sortie_standard();
    }

    // The one visible window titled "Pixomare" (the pill), where X has it.
    std::optional<Geometrie> pastille() {
        std::istringstream ids(outil("xdotool", {"search", "--onlyvisible", "--name", "^Pixomare$"}, true));
        std::string id;
        if (!(ids >> id)) return std::nullopt;
        std::istringstream g(outil("xdotool", {"getwindowgeometry", "--shell", id}));
        Geometrie r;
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

    void cliquer(int x, int y) { outil("xdotool", {"mousemove", std::to_string(x), std::to_string(y), "click", "1"}); }

    void photographier(const Geometrie& g, const std::string& nom) {
        std::filesystem::create_directories(dossier_artefacts());
        const std::string zone = std::to_string(g.largeur + 20) + "x" + std::to_string(g.hauteur + 20) + "+" +
                                 std::to_string(g.x - 10) + "+" + std::to_string(g.y - 10);
        outil("maim", {"-g", zone, (dossier_artefacts() / nom).string()});
    }
};

struct Programme : test::Pilote {
    Programme(Bureau& b, const std::filesystem::path& racine, std::optional<std::string> echelle = std::nullopt) {
        std::map<std::string, std::optional<std::string>> env = {{"DISPLAY", b.x.affichage()},
                                                                 {"HOME", (racine / "maison").string()},
                                                                 {"XDG_RUNTIME_DIR", racine.string()},
                                                                 {"XDG_DATA_HOME", (racine / "donnees").string()},
                                                                 {"XDG_CONFIG_HOME", (racine / "config").string()},
                                                                 {"PIXOMARE_INSTANCE", std::nullopt}};
        env["GDK_SCALE"] = echelle;
        std::filesystem::create_directories(racine / "maison");
        p = std::make_unique<test::Processus>(PIXOMARE_BINAIRE, std::vector<std::string>{}, env, d / "pixomare");
        connecter(racine / "fr.talvene.pixomare.controle");
    }
    ~Programme() {
        c.reset();
        p->signaler(SIGTERM);
        p->attendre(20s);
    }
    // Ready, and the start-up messages gone.
    bool pret() {
        // The shortcut states have come, or their refusal shows.
        return attendre(PASTILLE,
                        "const p = document.querySelector('[data-testid=\"pastille-raccourci\"]');"
                        "return !!p && (p.dataset.etat !== 'inconnu' || "
                        "!!document.querySelector('[data-testid=\"pastille-erreur\"]'));",
                        30s) &&
               attendre(PASTILLE, "return !document.querySelector('[data-testid=\"pastille-erreur\"]');", 15s);
    }
    // The centre of a control, in page pixels.
    std::pair<int, int> centre(const std::string& testid) {
        const Json r = js(PASTILLE, "const e = document.querySelector('[data-testid=\"" + testid +
                                        "\"]');"
                                        "if (!e) throw new Error('" +
                                        testid +
                                        " absent : ' + document.body.innerText);"
                                        "const r = e.getBoundingClientRect(); return [Math.round(r.x + r.width / 2), "
                                        "Math.round(r.y + r.height / 2)];");
        if (!r.is_array()) return {-1000, -1000};
        return {r.at(0).get<int>(), r.at(1).get<int>()};
    }
    std::string erreur() {
        return js(PASTILLE, "return document.querySelector('[data-testid=\"pastille-erreur\"]')?.textContent ?? '';")
            .get<std::string>();
    }
    size_t captures() {
        return js(PASTILLE, "return (await window.__PIXOMARE__.invoke('captures_lister', {})).length;").get<size_t>();
    }
};

// A plain window under the pill that reports the clicks it gets.
class FenetreDessous {
public:
    FenetreDessous(const std::string& affichage, int x, int y, int l, int h) : m_d(XOpenDisplay(affichage.c_str())) {
        m_f = XCreateSimpleWindow(m_d, DefaultRootWindow(m_d), x, y, l, h, 0, 0, 0x336699);
        XSetWindowAttributes a{};
        a.override_redirect = True;
        XChangeWindowAttributes(m_d, m_f, CWOverrideRedirect, &a);
        XSelectInput(m_d, m_f, ButtonPressMask);
        XMapWindow(m_d, m_f);
        XLowerWindow(m_d, m_f);
        XSync(m_d, False);
    }
    ~FenetreDessous() {
        XDestroyWindow(m_d, m_f);
        XCloseDisplay(m_d);
    }
    // Clicks received since the last call.
    int clics() {
        XSync(m_d, False);
        int n = 0;
        XEvent e;
        while (XCheckWindowEvent(m_d, m_f, ButtonPressMask, &e)) ++n;
        return n;
    }

private:
    Display* m_d;
    Window m_f;
};

std::string position_enregistree(const std::filesystem::path& racine) {
    sqlite3* b = nullptr;
    std::string v;
    const auto chemin = racine / "donnees" / "fr.talvene.pixomare" / "pixomare.db";
    if (sqlite3_open_v2(chemin.c_str(), &b, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* r = nullptr;
        sqlite3_busy_timeout(b, 2000);
        if (sqlite3_prepare_v2(b, "SELECT valeur FROM reglages WHERE cle = 'pastille_position'", -1, &r, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(r) == SQLITE_ROW)
            v = reinterpret_cast<const char*>(sqlite3_column_text(r, 0));
        sqlite3_finalize(r);
    }
    sqlite3_close(b);
    return v;
}

void parcourir_la_pastille(bool avec_compositeur) {
    const std::string suffixe = avec_compositeur ? "-composee" : "-sans-compositeur";
    Bureau b(avec_compositeur);
    const auto racine = b.d.chemin() / "session";
    std::filesystem::create_directories(racine);
    std::filesystem::permissions(racine, std::filesystem::perms::owner_all);
    auto px = std::make_unique<Programme>(b, racine);
    ASSERT_TRUE(px->c);
    ASSERT_TRUE(px->pret()) << px->p->sortie_erreur();

    // Centred near the top, 500 x 56.
    auto g = b.pastille();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->largeur, 500);
    EXPECT_EQ(g->hauteur, 56);
    EXPECT_EQ(g->x, (1280 - 500) / 2);
    EXPECT_EQ(g->y, 24);
    b.photographier(*g, "pastille-depliee" + suffixe + ".png");

    // 10 px outside the rounded outline, inside the window: the click goes beneath.
    {
        FenetreDessous dessous(b.x.affichage(), g->x - 40, g->y - 20, 120, 100);
        dessous.clics();
        b.cliquer(g->x + 1, g->y + 1);
        EXPECT_TRUE(test::attendre_que([&] { return dessous.clics() == 1; }, 5s)) << "the corner caught the click";
        b.cliquer(g->x + 10, g->y + 28);
        EXPECT_EQ(px->js(PASTILLE, "return 1;"), Json(1));
        EXPECT_EQ(dessous.clics(), 0) << "the handle is the pill's";
    }

    auto cliquer = [&](const std::string& testid) {
        const auto [cx, cy] = px->centre(testid);
        b.cliquer(g->x + cx, g->y + cy);
    };

    // A whole-screen capture from the pill's button.
    cliquer("pastille-ecran");
    EXPECT_TRUE(px->attendre(
        PASTILLE, "return document.querySelector('[data-testid=\"pastille-ecran\"]')?.dataset.etat === 'prise';"))
        << px->p->sortie_erreur();
    EXPECT_EQ(px->captures(), 1u);

    // The delay menu pops; its first item, "3 secondes", counts down in the pill.
    // The keys go once the menu is up: sent earlier, Return would reach the
    // pill's focused button and pop the menu again, whose grab then eats
    // the next click.
    ASSERT_TRUE(test::ouvrir_menu(b.x.affichage(), [&] { cliquer("pastille-differe"); })) << px->p->sortie_erreur();
    b.outil("xdotool", {"key", "Down", "Return"});
    EXPECT_TRUE(px->attendre(
        PASTILLE, "return document.querySelector('[data-testid=\"pastille-ecran\"]')?.dataset.etat === 'differe';",
        10s))
        << px->p->sortie_erreur();
    EXPECT_TRUE(px->attendre(
        PASTILLE,
        "return /^timerDans [123] s$/.test(document.querySelector('[data-testid=\"pastille-ecran\"]')?.textContent);"));
    EXPECT_TRUE(test::attendre_que([&] { return px->captures() == 2; }, 15s)) << px->p->sortie_erreur();

    // Zone, text and "Filmer" (no scene yet) open the overlay in their mode;
    // it is left without taking anything.
    struct Ouverture {
        const char* bouton;
        const char* signe;
    };
    for (const auto& o :
         {Ouverture{"pastille-zone", "!document.querySelector('[data-testid^=\"selection-mode-\"]')"},
          Ouverture{"pastille-texte", "!!document.querySelector('[data-testid=\"selection-mode-texte\"]')"},
          Ouverture{"pastille-video", "!!document.querySelector('[data-testid=\"selection-mode-video\"]')"}}) {
        // The pill comes back after a grab or the overlay: a click sent
        // before that lands on the desktop.
        ASSERT_TRUE(test::attendre_que([&] { return b.pastille().has_value(); }, 30s)) << o.bouton;
        cliquer(o.bouton);
        EXPECT_TRUE(px->attendre(
            SELECTION,
            std::string("return !!document.querySelector('[data-testid=\"selection-loupe\"]') && ") + o.signe + ";",
            30s))
            << o.bouton << ": " << px->erreur() << "\n"
            << px->p->sortie_erreur();
        // Not awaited: the window goes before the answer could come back.
        px->js(SELECTION, "window.__PIXOMARE__.invoke('captures_selection_annuler', {}); return null;");
        EXPECT_TRUE(test::attendre_que(
            [&] {
                auto r = px->c->executer(SELECTION, "return 1;");
                return !r && r.error().find("introuvable") != std::string::npos;
            },
            20s))
            << o.bouton;
    }

    // The gallery and the settings.
    // (Without a window manager nothing keeps the pill above the main window:
    // it is closed before the next click.)
    for (const std::string section : {"galerie", "reglages"}) {
        cliquer("pastille-" + section);
        EXPECT_TRUE(px->attendre(PRINCIPALE, "return location.hash === '#" + section + "';", 30s))
            << px->p->sortie_erreur();
        ASSERT_TRUE(px->c->fermer(PRINCIPALE).has_value());
        ASSERT_TRUE(test::attendre_que([&] { return !px->c->executer(PRINCIPALE, "return 1;"); }));
    }

    // Collapsed: 194 wide, its picture kept; then expanded again.
    ASSERT_TRUE(px->attendre(PASTILLE, "return !document.querySelector('[data-testid=\"pastille-erreur\"]');", 15s));
    cliquer("pastille-contracter");
    ASSERT_TRUE(px->attendre(
        PASTILLE, "return document.querySelector('[data-testid=\"pastille-corps\"]').dataset.contractee === 'true';"));
    EXPECT_TRUE(test::attendre_que([&] { return b.pastille() && b.pastille()->largeur == 194; }, 10s));
    b.photographier(*b.pastille(), "pastille-contractee" + suffixe + ".png");
    g = b.pastille();
    cliquer("pastille-deplier");
    EXPECT_TRUE(test::attendre_que([&] { return b.pastille() && b.pastille()->largeur == 500; }, 10s));

    // Put away, then shown again.
    cliquer("pastille-ranger");
    EXPECT_TRUE(test::attendre_que([&] { return !b.pastille(); }, 10s)) << "still shown";
    px->js(PASTILLE, "await window.__PIXOMARE__.invoke('pastille_montrer', {}); return 1;");
    EXPECT_TRUE(test::attendre_que([&] { return b.pastille().has_value(); }, 10s));

    // Dragged by its handle, it keeps its new place across a restart.
    g = b.pastille();
    ASSERT_TRUE(g);
    const auto [hx, hy] = px->centre("pastille-poignee");
    b.outil("xdotool", {"mousemove", std::to_string(g->x + hx), std::to_string(g->y + hy), "mousedown", "1"});
    for (int i = 1; i <= 10; ++i)
        b.outil("xdotool", {"mousemove", std::to_string(g->x + hx - 20 * i), std::to_string(g->y + hy + 30 * i)});
    b.outil("xdotool", {"mouseup", "1"});
    const int x_attendu = g->x - 200, y_attendu = g->y + 300;
    EXPECT_TRUE(test::attendre_que(
        [&] {
            auto n = b.pastille();
            return n && n->x == x_attendu && n->y == y_attendu;
        },
        10s))
        << b.pastille()->x << "," << b.pastille()->y;
    const std::string attendu = std::to_string(x_attendu) + "," + std::to_string(y_attendu);
    EXPECT_TRUE(test::attendre_que([&] { return position_enregistree(racine) == attendu; }, 10s))
        << position_enregistree(racine);

    px.reset();
    px = std::make_unique<Programme>(b, racine);
    ASSERT_TRUE(px->c);
    ASSERT_TRUE(px->attendre(PASTILLE, "return !!document.querySelector('[data-testid=\"pastille-corps\"]');", 30s));
    EXPECT_TRUE(test::attendre_que(
        [&] {
            auto n = b.pastille();
            return n && n->x == x_attendu && n->y == y_attendu;
        },
        10s));
}

}  // namespace

TEST(BoutEnBout, PastilleSansCompositeur) { parcourir_la_pastille(false); }

TEST(BoutEnBout, PastilleAvecCompositeur) { parcourir_la_pastille(true); }

TEST(BoutEnBout, PastilleALEchelleDeux) {
    Bureau b(false);
    const auto racine = b.d.chemin() / "session";
    std::filesystem::create_directories(racine);
    std::filesystem::permissions(racine, std::filesystem::perms::owner_all);
    Programme px(b, racine, "2");
    ASSERT_TRUE(px.c);
    ASSERT_TRUE(px.pret()) << px.p->sortie_erreur();
    // Twice the size, still centred 24 logical pixels down.
    const auto g = b.pastille();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->largeur, 1000);
    EXPECT_EQ(g->hauteur, 112);
    EXPECT_EQ(g->x, (1280 - 1000) / 2);
    EXPECT_EQ(g->y, 48);
    b.photographier(*g, "pastille-echelle-2.png");
    // The outline follows the scale: 10 px off the corner is still outside.
    FenetreDessous dessous(b.x.affichage(), g->x - 40, g->y - 20, 120, 100);
    dessous.clics();
    b.cliquer(g->x + 3, g->y + 3);
    EXPECT_TRUE(test::attendre_que([&] { return dessous.clics() == 1; }, 5s));
}
