// The real program under a private X server: a zone pinned from the overlay
// stands at its place at 100 %, a capture pinned from its sheet opens
// centred, the wheel zooms around the pointer, "Copier" puts the whole
// rendered image on the clipboard and "Fermer toutes les épingles" closes
// the pins and nothing else. Input is real X input (xdotool), the clipboard
// is read by an outside client (xclip).
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "bout_en_bout/programme.hpp"
#include "outils/entrees_x.hpp"
#include "plateforme/png.hpp"

using namespace pixomare;
using namespace std::chrono_literals;
using test::PASTILLE;
using test::Pixomare;
using test::PRINCIPALE;

namespace {

constexpr const char* SELECTION = "capture-selection";

struct Cadre {
    int x = 0, y = 0, l = 0, h = 0;
    bool operator==(const Cadre&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Cadre& c) { return o << c.l << "x" << c.h << "+" << c.x << "+" << c.y; }

struct Banc : Pixomare {
    std::string outil(const std::string& programme, const std::vector<std::string>& args) {
        static int n = 0;
        test::Processus o(programme, args, {{"DISPLAY", x.affichage()}}, d / ("outil-" + std::to_string(++n)));
        EXPECT_EQ(o.attendre(20s), 0) << programme << ": " << o.sortie_erreur();
        return o.sortie_standard();
    }
    void xdotool(const std::vector<std::string>& args) { outil("/usr/bin/xdotool", args); }

    // The pin windows on the screen, as the X server places them.
    std::vector<Cadre> epingles() {
        std::vector<Cadre> r;
        // The search exits with 1 when no window matches.
        static int n = 0;
        test::Processus recherche("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^Pixomare, épingle$"},
                                  {{"DISPLAY", x.affichage()}}, d / ("recherche-" + std::to_string(++n)));
        recherche.attendre(20s);
        std::istringstream ids(recherche.sortie_standard());
        for (std::string id; ids >> id;) {
            std::istringstream g(outil("/usr/bin/xdotool", {"getwindowgeometry", "--shell", id}));
            Cadre c;
            for (std::string ligne; g >> ligne;) {
                std::sscanf(ligne.c_str(), "X=%d", &c.x);
                std::sscanf(ligne.c_str(), "Y=%d", &c.y);
                std::sscanf(ligne.c_str(), "WIDTH=%d", &c.l);
                std::sscanf(ligne.c_str(), "HEIGHT=%d", &c.h);
            }
            r.push_back(c);
        }
        return r;
    }
    bool epingles_sont(const std::vector<Cadre>& attendues) {
        return test::attendre_que([&] {
            auto v = epingles();
            std::sort(v.begin(), v.end(), [](const Cadre& a, const Cadre& b) { return a.x < b.x; });
            return v == attendues;
        });
    }

    bool ferme(const std::string& label) {
        return test::attendre_que([&] {
            auto r = c->executer(label, "return 1;");
            return !r && r.error().find("introuvable") != std::string::npos;
        });
    }

    bool image_chargee(const std::string& label) {
        return attendre(label,
                        "const i = document.querySelector('[data-testid=\"epingle-image\"]');"
                        "return !!i && i.complete && i.naturalWidth > 0 && document.visibilityState === 'visible';",
                        30s);
    }

    ImageRgba lire_png(const std::string& chemin) {
        std::ifstream f(chemin, std::ios::binary);
        std::vector<uint8_t> o((std::istreambuf_iterator<char>(f)), {});
        auto i = decoder_png(o, UINT64_MAX);
        EXPECT_TRUE(i) << chemin << ": " << (i ? "" : i.error());
        return i ? *i : ImageRgba{};
    }
};

}  // namespace

TEST(BoutEnBoutEpingle, EpingleeZoomeeCopieeEtFermeeSurLeVraiProgramme) {
    Banc px;
    ASSERT_TRUE(px.c);
    ASSERT_TRUE(px.attendre(PASTILLE, "return !!window.__PIXOMARE__ && document.readyState === 'complete';", 30s))
        << px.diagnostic();

    // A zone traced in the overlay and pinned: the pin stands where the zone was, at 100 %.
    ASSERT_TRUE(px.c->choisir_menu("zone"));
    ASSERT_TRUE(px.attendre(SELECTION,
                            "return document.visibilityState === 'visible' && "
                            "!!document.querySelector('[data-testid=\"selection-loupe\"]');",
                            30s))
        << px.diagnostic();
    px.xdotool({"mousemove", "200", "150", "mousedown", "1", "mousemove", "360", "270", "mousemove", "520", "390",
                "mouseup", "1"});
    ASSERT_TRUE(px.attendre(
        SELECTION, "return document.querySelector('[data-testid=\"selection-gardee\"]')?.dataset.gardee === 'true';"))
        << px.diagnostic();
    px.js(SELECTION, "document.querySelector('[data-testid=\"selection-epingler\"]').click(); return null;");
    ASSERT_TRUE(px.ferme(SELECTION)) << px.diagnostic();
    ASSERT_TRUE(px.image_chargee("epingle-1")) << px.diagnostic();
    EXPECT_TRUE(px.epingles_sont({{200, 150, 320, 240}})) << px.diagnostic();

    const Json liste = px.reponse(PASTILLE, "captures_lister");
    ASSERT_TRUE(liste.is_array() && liste.size() == 1) << liste.dump();
    const int64_t id = liste[0]["id"].get<int64_t>();
    const ImageRgba rendu = px.lire_png(liste[0]["rendu"].get<std::string>());
    ASSERT_EQ(rendu.largeur, 320u);
    // What the pin shows is the rendered image, pixel for pixel, inside its 1-px ring.
    {
        auto png = px.c->capturer("epingle-1");
        ASSERT_TRUE(png) << png.error();
        const auto vue = decoder_png(*png, 64u << 20);
        ASSERT_TRUE(vue) << vue.error();
        ASSERT_EQ(vue->largeur, 320u);
        ASSERT_EQ(vue->hauteur, 240u);
        EXPECT_EQ(test::pixels_differents(test::decouper(*vue, 1, 1, 318, 238), test::decouper(rendu, 1, 1, 318, 238)),
                  0u);
        test::garder_artefact("epingle-100.png", *png);
    }

    // Pinned from its sheet: a second pin, centred on the screen at 100 % (it fits).
    px.reponse(PASTILLE, "principale_ouvrir", {{"section", "galerie"}});
    ASSERT_TRUE(px.attendre(PRINCIPALE, "return !!document.querySelector('[data-testid=\"capture-carte\"]');", 30s))
        << px.diagnostic();
    px.js(PRINCIPALE, "window.location.hash = '#capture-" + std::to_string(id) + "'; return null;");
    ASSERT_TRUE(px.attendre(PRINCIPALE, "return !!document.querySelector('[data-testid=\"capture-epingler\"]');", 30s))
        << px.diagnostic();
    px.js(PRINCIPALE, "document.querySelector('[data-testid=\"capture-epingler\"]').click(); return null;");
    ASSERT_TRUE(px.image_chargee("epingle-2")) << px.diagnostic();
    EXPECT_TRUE(px.epingles_sont({{200, 150, 320, 240}, {480, 280, 320, 240}})) << px.diagnostic();
    EXPECT_EQ(px.reponse("epingle-2", "epingle_infos")["pourcent"], Json(100.0));

    // Three wheel steps up with the pointer at a quarter of the pin: 130 %,
    // and the screen point under the pointer stays under it.
    px.xdotool({"mousemove", "560", "340"});
    const int largeurs[] = {352, 384, 416};
    for (int l : largeurs) {
        px.xdotool({"click", "4"});
        EXPECT_TRUE(px.attendre("epingle-2", "return window.innerWidth === " + std::to_string(l) + ";"))
            << px.js("epingle-2", "return window.innerWidth;").dump();
    }
    EXPECT_EQ(px.reponse("epingle-2", "epingle_infos")["pourcent"], Json(130.0));
    std::vector<Cadre> v;
    ASSERT_TRUE(test::attendre_que([&] {
        v = px.epingles();
        std::sort(v.begin(), v.end(), [](const Cadre& a, const Cadre& b) { return a.x < b.x; });
        return v.size() == 2 && v[1].l == 416 && v[1].h == 312;
    })) << (v.size() == 2 ? v[1] : Cadre{});
    EXPECT_NEAR(v[1].x + 0.25 * v[1].l, 560, 1) << v[1];
    EXPECT_NEAR(v[1].y + 0.25 * v[1].h, 340, 1) << v[1];
    if (auto png = px.c->capturer("epingle-2")) test::garder_artefact("epingle-130.png", *png);

    // "Copier" from the pin's own menu (right click, first item): the whole
    // rendered image at its own size, whatever the zoom. The save copied it
    // already: the clipboard first gets a text of another client.
    std::ofstream(px.d / "texte.txt") << "autre chose";
    px.outil("/usr/bin/xclip", {"-selection", "clipboard", "-i", (px.d / "texte.txt").string()});
    ASSERT_TRUE(test::attendre_que([&] {
        return px.outil("/usr/bin/xclip", {"-selection", "clipboard", "-o"}) == "autre chose";
    }));
    ASSERT_TRUE(test::ouvrir_menu(px.x.affichage(), [&] { px.xdotool({"click", "3"}); })) << px.diagnostic();
    px.xdotool({"key", "Down", "Return"});
    std::optional<ImageRgba> copie;
    EXPECT_TRUE(test::attendre_que([&] {
        const std::string png = px.outil("/usr/bin/xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"});
        if (png.find("image/png") == std::string::npos) return false;
        const std::string octets = px.outil("/usr/bin/xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
        auto i = decoder_png(std::span(reinterpret_cast<const uint8_t*>(octets.data()), octets.size()), UINT64_MAX);
        if (!i || i->largeur != 320) return false;
        copie = std::move(*i);
        return true;
    })) << px.diagnostic();
    if (copie) {
        EXPECT_EQ(test::pixels_differents(*copie, rendu), 0u);
    }

    // "Fermer toutes les épingles" (the menu's last item) closes both pins
    // and leaves the pill and the main window open.
    ASSERT_TRUE(test::ouvrir_menu(px.x.affichage(), [&] {
        px.xdotool({"mousemove", "700", "500", "click", "3"});
    })) << px.diagnostic();
    px.xdotool({"key", "Up", "Return"});
    EXPECT_TRUE(px.ferme("epingle-1")) << px.diagnostic();
    EXPECT_TRUE(px.ferme("epingle-2")) << px.diagnostic();
    EXPECT_TRUE(px.epingles_sont({}));
    EXPECT_EQ(px.js(PASTILLE, "return 1;"), Json(1));
    EXPECT_EQ(px.js(PRINCIPALE, "return 1;"), Json(1));
}
