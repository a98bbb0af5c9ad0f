// The zone capture on the real program under a private X server, with real
// X input (xdotool) and the real clipboard (xclip): tray item, drag, arrow,
// Enter; a click on a window; Escape; text mode; a second trigger; the
// same zone with a compositing manager running.
#include <fstream>

#include "bout_en_bout/programme.hpp"
#include "outils/rendu_texte.hpp"
#include "plateforme/png.hpp"

// GoogleTest before Xlib, whose macros (None, Bool) break its headers.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

using namespace pixomare;
using namespace std::chrono_literals;
using test::PASTILLE;
using test::PRINCIPALE;
using test::SELECTION;

namespace {

constexpr uint32_t L = 1280, H = 800;

// The screen as the X server holds it, RGBA.
ImageRgba ecran_x(Display* d, int x, int y, unsigned l, unsigned h) {
    XImage* i = XGetImage(d, DefaultRootWindow(d), x, y, l, h, AllPlanes, ZPixmap);
    ImageRgba r{l, h, std::vector<uint8_t>(4ull * l * h)};
    if (!i) return r;
    for (unsigned v = 0; v < h; ++v)
        for (unsigned u = 0; u < l; ++u) {
            const unsigned long p = XGetPixel(i, static_cast<int>(u), static_cast<int>(v));
            uint8_t* o = &r.pixels[4ull * (v * l + u)];
            o[0] = static_cast<uint8_t>(p >> 16);
            o[1] = static_cast<uint8_t>(p >> 8);
            o[2] = static_cast<uint8_t>(p);
            o[3] = 255;
        }
    XDestroyImage(i);
    return r;
}

void ecrire_artefact(const std::string& nom, const ImageRgba& image) {
    auto png = encoder_png(image);
    ASSERT_TRUE(png) << png.error();
    test::garder_artefact(nom, *png);
}

// Known pixels everywhere, and a line of text on white at (700, 600).
ImageRgba ecran_avec_facture() {
    ImageRgba fond = test::motif_test(L, H);
    for (uint32_t y = 580; y < 690; ++y)
        for (uint32_t x = 680; x < 1100; ++x) std::fill_n(&fond.pixels[4ull * (y * L + x)], 4, uint8_t{255});
    const ImageRgba texte = test::image_de_texte("Facture numéro 4721", 28, 12);
    for (uint32_t y = 0; y < texte.hauteur; ++y)
        std::copy_n(&texte.pixels[4ull * y * texte.largeur], 4ull * texte.largeur,
                    &fond.pixels[4ull * ((600 + y) * L + 700)]);
    return fond;
}

struct Pixomare : test::Pixomare {
    explicit Pixomare(std::optional<std::string> echelle_gdk = std::nullopt, bool compositeur = false)
        : test::Pixomare(test::Options{.fond = ecran_avec_facture(),
                                       .variables = {{"LANG", "fr_FR.UTF-8"}, {"GDK_SCALE", echelle_gdk}},
                                       .compositeur = compositeur}) {}

    // An outside client of the same server; its standard output.
    std::string outil(const std::string& programme, const std::vector<std::string>& args) {
        static int n = 0;
        test::Processus o(programme, args, {{"DISPLAY", x.affichage()}}, d / ("outil-" + std::to_string(++n)));
        EXPECT_EQ(o.attendre(20s), 0) << programme << ": " << o.sortie_erreur();
        return o.sortie_standard();
    }
    void xdotool(const std::vector<std::string>& args) { outil("/usr/bin/xdotool", args); }
    void glisser(int x0, int y0, int x1, int y1) {
        xdotool({"mousemove", std::to_string(x0), std::to_string(y0), "mousedown", "1", "mousemove",
                 std::to_string((x0 + x1) / 2), std::to_string((y0 + y1) / 2), "mousemove", std::to_string(x1),
                 std::to_string(y1), "mouseup", "1"});
    }

    // The zone traced is kept: the next step acts on it.
    bool zone_gardee() {
        return attendre(
            SELECTION,
            "return document.querySelector('[data-testid=\"selection-gardee\"]')?.dataset.gardee === 'true';");
    }
    Json dimensions() {
        return js(SELECTION, "return document.querySelector('[data-testid=\"selection-dimensions\"]')?.textContent;");
    }
    Json captures() { return js(PASTILLE, "return await window.__PIXOMARE__.invoke('captures_lister', {});"); }
    ImageRgba lire_png(const std::string& chemin) {
        std::ifstream f(chemin, std::ios::binary);
        std::vector<uint8_t> o((std::istreambuf_iterator<char>(f)), {});
        auto i = decoder_png(o, UINT64_MAX);
        EXPECT_TRUE(i) << chemin << ": " << (i ? "" : i.error());
        return i ? *i : ImageRgba{};
    }
};

}  // namespace

TEST(BoutEnBoutSelection, ZoneTraceeAnnoteeEnregistreeCopieeEtMontreeDansLaGalerie) {
    Pixomare px;
    ASSERT_TRUE(px.c);
    ASSERT_TRUE(px.attendre(PASTILLE, "return !!window.__PIXOMARE__ && document.readyState === 'complete';", 30s))
        << px.diagnostic();

    ASSERT_TRUE(px.c->choisir_menu("zone"));
    // Ready includes holding the keyboard.
    ASSERT_TRUE(px.selection_prete()) << px.diagnostic();

    // The frozen screen reached the overlay's page by address: the screen as
    // it was, pixel for pixel. No other window may load it.
    const Json fond = px.js(SELECTION, R"(
        const i = document.querySelector('[data-testid="selection-fond"]');
        if (!i || !i.complete) return null;
        const t = document.createElement('canvas');
        t.width = 4;
        t.height = 1;
        const c = t.getContext('2d');
        c.drawImage(i, 205, 155, 4, 1, 0, 0, 4, 1);
        return [i.naturalWidth, i.naturalHeight, Array.from(c.getImageData(0, 0, 4, 1).data)];)");
    ASSERT_TRUE(fond.is_array()) << fond.dump();
    EXPECT_EQ(fond[0], L);
    EXPECT_EQ(fond[1], H);
    const auto debut = px.fond.pixels.begin() + static_cast<std::ptrdiff_t>(4ull * (155 * L + 205));
    EXPECT_EQ(fond[2].get<std::vector<uint8_t>>(), std::vector<uint8_t>(debut, debut + 16));
    EXPECT_EQ(px.js(PASTILLE, "return (await fetch('/coeur/selection-fond.png')).status;"), 403);
    EXPECT_EQ(px.js(SELECTION, "return (await fetch('/coeur/selection-fond.png', { method: 'POST' })).status;"), 405);

    px.glisser(200, 150, 520, 390);
    ASSERT_TRUE(px.zone_gardee()) << px.diagnostic();
    EXPECT_EQ(px.dimensions(), Json("320 × 240"));
    // One arrow across the zone, with the arrow tool's key. The page must
    // have mounted the editor and taken the tool before the drag, or the
    // drag moves the zone.
    px.xdotool({"key", "f"});
    ASSERT_TRUE(px.attendre(
        SELECTION,
        "return document.querySelector('[data-testid=\"annotation-outil-fleche\"]')?.getAttribute('aria-pressed') === "
        "'true';"))
        << px.diagnostic();
    px.glisser(240, 200, 460, 340);
    ASSERT_TRUE(px.attendre(
        SELECTION, "return document.querySelector('[data-testid=\"annotation-annuler\"]')?.disabled === false;"))
        << px.diagnostic();
    // The screen follows the page a few frames later: the snapshot waits
    // for the arrow's middle to leave the frozen picture.
    const auto milieu = px.fond.pixels.begin() + static_cast<std::ptrdiff_t>(4ull * (270 * L + 350));
    const std::vector<uint8_t> sous_la_fleche(milieu, milieu + 3);
    EXPECT_TRUE(test::attendre_que(
        [&] {
            const ImageRgba p = ecran_x(px.client.affichage(), 350, 270, 1, 1);
            return std::vector<uint8_t>(p.pixels.begin(), p.pixels.begin() + 3) != sous_la_fleche;
        },
        5s));
    ecrire_artefact("selection-zone-annotee.png", ecran_x(px.client.affichage(), 0, 0, L, H));
    px.xdotool({"key", "Return"});
    ASSERT_TRUE(px.selection_fermee()) << px.diagnostic();
    EXPECT_TRUE(test::attendre_que([&] { return px.clavier_libre(); }));

    const Json liste = px.captures();
    ASSERT_TRUE(liste.is_array() && liste.size() == 1) << liste.dump() << "\n" << px.diagnostic();
    const Json& capture = liste[0];
    EXPECT_EQ(capture["largeur"], 320);
    EXPECT_EQ(capture["hauteur"], 240);
    ASSERT_EQ(capture["formes"].size(), 1u) << capture.dump();
    EXPECT_EQ(capture["formes"][0]["type"], "fleche");
    const ImageRgba source = px.lire_png(capture["origine"].get<std::string>());
    EXPECT_EQ(test::pixels_differents(source, test::decouper(px.fond, 200, 150, 320, 240)), 0u);
    const ImageRgba rendu = px.lire_png(capture["rendu"].get<std::string>());
    ASSERT_EQ(rendu.largeur, 320u);
    // The arrow changed a good many pixels along its path.
    EXPECT_GT(test::pixels_differents(rendu, source), 500u);
    EXPECT_LT(test::pixels_differents(rendu, source), 320u * 240 / 4);
    ecrire_artefact("selection-rendu.png", rendu);

    // The clipboard holds the rendered image.
    const std::string png = px.outil("/usr/bin/xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
    auto copie = decoder_png(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()), UINT64_MAX);
    ASSERT_TRUE(copie) << copie.error();
    EXPECT_EQ(test::pixels_differents(*copie, rendu), 0u);

    // The gallery shows the new card.
    px.js(PASTILLE, "await window.__PIXOMARE__.invoke('principale_ouvrir', { section: 'galerie' }); return null;");
    ASSERT_TRUE(px.attendre(PRINCIPALE,
                            "return document.querySelector('[data-testid=\"capture-carte\"][data-id=\"" +
                                std::to_string(capture["id"].get<int64_t>()) + "\"] img')?.naturalWidth > 0;",
                            30s))
        << px.diagnostic();
    auto galerie = px.c->capturer(PRINCIPALE);
    ASSERT_TRUE(galerie) << galerie.error();
    test::garder_artefact("selection-galerie.png", *galerie);
}

TEST(BoutEnBoutSelection, ClicSurFenetreEchapTexteEtSecondDeclenchement) {
    Pixomare px;
    ASSERT_TRUE(px.c);
    ASSERT_TRUE(px.attendre(PASTILLE, "return !!window.__PIXOMARE__ && document.readyState === 'complete';", 30s))
        << px.diagnostic();

    // An outside window at a known place.
    Display* d = px.client.affichage();
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 610, 120, 300, 200, 0, 0, 0x2060c0);
    XStoreName(d, w, "Rapport");
    XMapWindow(d, w);
    XSync(d, False);

    // A click (no drag) takes exactly that window's frame.
    ASSERT_TRUE(px.c->choisir_menu("zone"));
    ASSERT_TRUE(px.selection_prete()) << px.diagnostic();
    px.xdotool({"mousemove", "700", "200"});
    ASSERT_TRUE(px.attendre(
        SELECTION,
        "return document.querySelector('[data-testid=\"selection-fenetre\"]')?.dataset.cadre === '610,120,300,200';"))
        << px.js(SELECTION,
                 "return document.querySelector('[data-testid=\"selection-fenetre\"]')?.dataset.cadre ?? null;")
               .dump();
    ecrire_artefact("selection-fenetre-survolee.png", ecran_x(d, 0, 0, L, H));
    px.xdotool({"click", "1"});
    ASSERT_TRUE(px.zone_gardee());
    px.xdotool({"key", "Escape"});
    ASSERT_TRUE(px.selection_fermee());
    Json liste = px.captures();
    ASSERT_EQ(liste.size(), 1u) << liste.dump();
    EXPECT_EQ(liste[0]["largeur"], 300);
    EXPECT_EQ(liste[0]["hauteur"], 200);
    EXPECT_EQ(liste[0]["fenetre"], "Rapport");
    const ImageRgba fenetre = px.lire_png(liste[0]["origine"].get<std::string>());
    EXPECT_EQ(test::pixels_differents(fenetre, ecran_x(d, 610, 120, 300, 200)), 0u);
    XDestroyWindow(d, w);
    XSync(d, False);

    // Escape with nothing traced leaves nothing behind.
    ASSERT_TRUE(px.c->choisir_menu("zone"));
    ASSERT_TRUE(px.selection_prete());
    px.xdotool({"key", "Escape"});
    ASSERT_TRUE(px.selection_fermee());
    EXPECT_TRUE(test::attendre_que([&] { return px.clavier_libre(); }));
    EXPECT_EQ(px.captures().size(), 1u);

    // A second trigger refocuses the open overlay and switches its mode:
    // the same page (its mark survives), now in text mode.
    ASSERT_TRUE(px.c->choisir_menu("zone"));
    ASSERT_TRUE(px.selection_prete());
    px.js(SELECTION, "window.__marque = 42; return null;");
    ASSERT_TRUE(px.c->choisir_menu("texte"));
    ASSERT_TRUE(px.attendre(SELECTION, "return !!document.querySelector('[data-testid=\"selection-mode-texte\"]');"))
        << px.diagnostic();
    EXPECT_EQ(px.js(SELECTION, "return window.__marque ?? null;"), Json(42));

    // Text mode copies the recognised text of the zone.
    px.glisser(695, 595, 1050, 660);
    ASSERT_TRUE(px.selection_fermee()) << px.diagnostic();
    ASSERT_TRUE(
        test::attendre_que([&] { return px.captures().size() == 2 && px.captures()[0]["texte"].is_string(); }, 60s))
        << px.captures().dump() << "\n"
        << px.diagnostic();
    EXPECT_NE(px.captures()[0]["texte"].get<std::string>().find("4721"), std::string::npos) << px.captures()[0].dump();
    EXPECT_NE(px.outil("/usr/bin/xclip", {"-selection", "clipboard", "-o"}).find("4721"), std::string::npos);
}

TEST(BoutEnBoutSelection, EchelleDeuxLaPageConvertitEnPixelsPhysiques) {
    Pixomare px("2");
    ASSERT_TRUE(px.c);
    ASSERT_TRUE(px.attendre(PASTILLE, "return !!window.__PIXOMARE__ && document.readyState === 'complete';", 30s))
        << px.diagnostic();
    ASSERT_TRUE(px.c->choisir_menu("zone"));
    ASSERT_TRUE(px.selection_prete()) << px.diagnostic();
    // The page is half the screen's size in its own pixels.
    EXPECT_EQ(px.js(SELECTION, "return [window.innerWidth, window.innerHeight];"), Json::array({640, 400}));
    px.glisser(200, 150, 520, 390);
    ASSERT_TRUE(px.zone_gardee()) << px.diagnostic();
    EXPECT_EQ(px.dimensions(), Json("320 × 240"));
    ecrire_artefact("selection-echelle-2.png", ecran_x(px.client.affichage(), 0, 0, L, H));
    px.xdotool({"key", "Escape"});
    ASSERT_TRUE(px.selection_fermee()) << px.diagnostic();
    const Json liste = px.captures();
    ASSERT_EQ(liste.size(), 1u) << liste.dump();
    const ImageRgba source = px.lire_png(liste[0]["origine"].get<std::string>());
    EXPECT_EQ(test::pixels_differents(source, test::decouper(px.fond, 200, 150, 320, 240)), 0u);
}

// With a compositing manager the screen is what it paints: the overlay must
// still take the screen as it was before it showed, and nothing of itself.
TEST(BoutEnBoutSelection, AvecUnCompositeurLaZonePriseEstLEcranFige) {
    Pixomare px(std::nullopt, true);
    ASSERT_TRUE(px.c);
    ASSERT_TRUE(px.composite());
    ASSERT_TRUE(px.attendre(PASTILLE, "return !!window.__PIXOMARE__ && document.readyState === 'complete';", 30s))
        << px.diagnostic();
    Display* d = px.client.affichage();
    const ImageRgba avant = ecran_x(d, 0, 0, L, H);
    // The compositor paints the known pattern where the zone will be.
    ASSERT_EQ(
        test::pixels_differents(test::decouper(avant, 300, 200, 400, 300), test::decouper(px.fond, 300, 200, 400, 300)),
        0u);

    ASSERT_TRUE(px.c->choisir_menu("zone"));
    ASSERT_TRUE(px.selection_prete()) << px.diagnostic();
    // The screen changes beneath the open overlay: the take must not see it.
    px.client.poser_fond(test::motif_test(L, H, 99));
    px.glisser(300, 200, 700, 500);
    ASSERT_TRUE(px.zone_gardee()) << px.diagnostic();
    EXPECT_EQ(px.dimensions(), Json("400 × 300"));
    ecrire_artefact("selection-compositeur.png", ecran_x(d, 0, 0, L, H));
    px.xdotool({"key", "Return"});
    ASSERT_TRUE(px.selection_fermee()) << px.diagnostic();
    EXPECT_TRUE(test::attendre_que([&] { return px.clavier_libre(); }));

    const Json liste = px.captures();
    ASSERT_TRUE(liste.is_array() && liste.size() == 1) << liste.dump() << "\n" << px.diagnostic();
    EXPECT_EQ(liste[0]["largeur"], 400);
    EXPECT_EQ(liste[0]["hauteur"], 300);
    const ImageRgba source = px.lire_png(liste[0]["origine"].get<std::string>());
    EXPECT_EQ(test::pixels_differents(source, test::decouper(avant, 300, 200, 400, 300)), 0u);
    ecrire_artefact("selection-compositeur-prise.png", source);
}
