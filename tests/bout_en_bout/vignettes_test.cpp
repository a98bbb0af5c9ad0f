// The thumbnail stack on the real program under a private X server: real
// whole-screen captures fill it, a deletion and the setting empty it, seen
// through the stack's page, X's own window list and a screen copy (maim).
#include "outils/pilote.hpp"
#include "outils/xvfb.hpp"

#include <signal.h>

#include <fstream>
#include <sstream>

using namespace pixomare;
using namespace std::chrono_literals;

namespace {

constexpr const char* PASTILLE = "pastille";
constexpr const char* VIGNETTES = "vignettes";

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
    int n = 0;

    Bureau() { test::ClientX(x.affichage()).poser_fond(test::motif_test(1280, 800)); }

    std::string outil(const std::string& programme, const std::vector<std::string>& args, bool echec_permis = false) {
        test::Processus p("/usr/bin/" + programme, args, {{"DISPLAY", x.affichage()}}, d / ("outil-" + std::to_string(++n)));
        const auto code = p.attendre(20s);
        if (!echec_permis) {
            EXPECT_EQ(code, 0) << programme << "\n" << p.sortie_erreur();
        }
        return p.sortie_standard();
    }

    // The one visible window of that exact title, where X has it.
    std::optional<Geometrie> fenetre(const std::string& titre) {
        std::istringstream ids(outil("xdotool", {"search", "--onlyvisible", "--name", "^" + titre + "$"}, true));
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

    template <class P>
    bool attendre_que(P pred, std::chrono::milliseconds delai = 20s) {
        return test::attendre_que(pred, delai);
    }

    void photographier(int x, int y, int l, int h, const std::string& nom) {
        std::filesystem::create_directories(dossier_artefacts());
        const std::string zone = std::to_string(l) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y);
        outil("maim", {"-g", zone, (dossier_artefacts() / nom).string()});
    }
};

struct Programme : test::Pilote {
    Programme(Bureau& b, const std::filesystem::path& racine) {
        std::map<std::string, std::optional<std::string>> env = {
            {"DISPLAY", b.x.affichage()},         {"HOME", (racine / "maison").string()},
            {"XDG_RUNTIME_DIR", racine.string()}, {"XDG_DATA_HOME", (racine / "donnees").string()},
            {"XDG_CONFIG_HOME", (racine / "config").string()}, {"PIXOMARE_INSTANCE", std::nullopt}};
        std::filesystem::create_directories(racine / "maison");
        p = std::make_unique<test::Processus>(PIXOMARE_BINAIRE, std::vector<std::string>{}, env, d / "pixomare");
        connecter(racine / "fr.talvene.pixomare.controle");
    }
    ~Programme() {
        c.reset();
        p->signaler(SIGTERM);
        p->attendre(20s);
    }
    // The ids of the cards the stack's page shows, top to bottom, once their pictures are drawn.
    Json cartes() {
        return js(VIGNETTES,
                  "const c = [...document.querySelectorAll('[data-testid=\"vignette-carte\"]')];"
                  "const prets = [...document.querySelectorAll('[data-testid=\"vignette-image\"]')].every((i) => i.complete && i.naturalWidth > 0);"
                  "return prets ? c.map((e) => Number(e.dataset.id)) : null;");
    }
};

}  // namespace

TEST(BoutEnBout, PileDeVignettes) {
    Bureau b;
    const auto racine = b.d.chemin() / "session";
    std::filesystem::create_directories(racine);
    std::filesystem::permissions(racine, std::filesystem::perms::owner_all);
    Programme px(b, racine);
    ASSERT_TRUE(px.c);
    ASSERT_TRUE(px.attendre(PASTILLE, "return !!document.querySelector('[data-testid=\"pastille-corps\"]');", 30s)) << px.p->sortie_erreur();
    EXPECT_FALSE(b.fenetre("Pixomare, vignettes")) << "no card, no stack";

    std::vector<int64_t> ids;
    for (int i = 0; i < 3; ++i) {
        const Json r = px.appeler(PASTILLE, "captures_ecran_entier", Json::object());
        ASSERT_TRUE(r.contains("ok")) << r.dump() << "\n" << px.p->sortie_erreur();
        ids.push_back(r.at("ok").at("id").get<int64_t>());
    }
    const Json attendu = Json{ids[2], ids[1], ids[0]};
    ASSERT_TRUE(b.attendre_que([&] { return px.cartes() == attendu; }, 30s)) << px.cartes().dump() << "\n" << px.p->sortie_erreur();

    // One card column right below the pill, three cards tall.
    const auto pastille = b.fenetre("Pixomare");
    ASSERT_TRUE(pastille);
    std::optional<Geometrie> pile;
    ASSERT_TRUE(b.attendre_que([&] {
        pile = b.fenetre("Pixomare, vignettes");
        return pile && pile->hauteur == 3 * 140 + 40;
    }));
    EXPECT_EQ(pile->x, pastille->x);
    EXPECT_EQ(pile->y, pastille->y + pastille->hauteur);
    EXPECT_EQ(pile->largeur, 216);
    b.photographier(pastille->x - 10, pastille->y - 10, pastille->largeur + 20, pastille->hauteur + pile->hauteur + 20, "vignettes-trois-cartes.png");
    if (const auto png = px.c->capturer(VIGNETTES); png) {
        std::ofstream(dossier_artefacts() / "vignettes-page.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }

    // Deleting a capture from the gallery takes its card away.
    px.appeler(PASTILLE, "principale_ouvrir", {{"section", "galerie"}});
    ASSERT_TRUE(px.attendre("principale", "return document.querySelectorAll('[data-testid=\"capture-carte\"]').length === 3;", 30s));
    const Json suppression = px.appeler("principale", "captures_supprimer", {{"id", ids[1]}});
    ASSERT_TRUE(suppression.contains("ok")) << suppression.dump();
    ASSERT_TRUE(b.attendre_que([&] { return px.cartes() == Json{ids[2], ids[0]}; })) << px.cartes().dump();
    ASSERT_TRUE(b.attendre_que([&] {
        const auto g = b.fenetre("Pixomare, vignettes");
        return g && g->hauteur == 2 * 140 + 40;
    }));

    // Switching the stack off closes it.
    const Json arret = px.appeler(PASTILLE, "vignettes_activer", {{"actif", false}});
    ASSERT_EQ(arret.value("ok", Json()), false) << arret.dump();
    ASSERT_TRUE(b.attendre_que([&] { return !b.fenetre("Pixomare, vignettes"); }));
    EXPECT_EQ(px.cartes(), Json::array());
    EXPECT_EQ(px.appeler(PASTILLE, "vignettes_actives", Json::object()).value("ok", Json()), false);
}
