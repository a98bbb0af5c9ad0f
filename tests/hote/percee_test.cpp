// A hole cut in a page window with the X Shape extension: once the host
// answers, the server already shows what lies beneath through it and sends
// the pointer there, without waiting for the page to paint again.
#include "hote/essai.hpp"
#include "outils/xvfb.hpp"

// GoogleTest before Xlib, whose macros (None, Bool) break its headers.
// clang-format off
#include <X11/extensions/shape.h>
// clang-format on

using namespace pixomare;
using test::HoteEssai;
using test::XvfbPrive;

namespace {

// Away from the main window, which lies at the top left.
constexpr int FX = 700, FY = 400, FL = 400, FH = 300;
// The hole, on the desktop.
constexpr int TX = 750, TY = 460, TL = 120, TH = 90;

// The shape's rectangles as "x,y,LxH" in the server's order.
std::vector<std::string> forme(Display* d, Window w, int genre) {
    int n = 0, ordre = 0;
    XRectangle* r = XShapeGetRectangles(d, w, genre, &n, &ordre);
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i)
        v.push_back(std::to_string(r[i].x) + "," + std::to_string(r[i].y) + "," + std::to_string(r[i].width) + "x" +
                    std::to_string(r[i].height));
    if (r) XFree(r);
    return v;
}

}  // namespace

TEST(Percee, LeTrouMontreEtLaisseSaisirCeQuiEstDessousDesLaReponse) {
    XvfbPrive x("1280x800x24");
    test::ClientX client(x.affichage());
    const ImageRgba fond = test::motif_test(1280, 800);
    client.poser_fond(fond);
    Display* d = client.affichage();
    HoteEssai h({"principale=essai.html"}, {}, {{"DISPLAY", x.affichage()}});
    const Json options = {{"label", "calque"}, {"titre", "Calque essai"}, {"x", FX},         {"y", FY},
                          {"largeur", FL},     {"hauteur", FH},           {"decoree", false}};
    ASSERT_EQ(h.fenetre({{"op", "creer"}, {"options", options}}), (Json{{"ok", nullptr}}));
    h.attendre_page("calque");
    h.js("calque", "document.body.style.background = 'rgb(200, 30, 30)'; return true;");
    const ImageRgba rouge{TL, TH, [] {
                              std::vector<uint8_t> p(4ull * TL * TH);
                              for (size_t i = 0; i < p.size(); i += 4)
                                  p[i] = 200, p[i + 1] = 30, p[i + 2] = 30, p[i + 3] = 255;
                              return p;
                          }()};
    ASSERT_TRUE(test::attendre_que([&] {
        return test::pixels_differents(test::lire_ecran(d, TX, TY, TL, TH), rouge) == 0;
    })) << h.p->sortie_erreur();
    const Window w = test::fenetre_titree(d, DefaultRootWindow(d), "Calque essai");
    ASSERT_NE(w, 0u);

    ASSERT_EQ(
        h.fenetre({{"op", "percer"}, {"label", "calque"}, {"x", TX}, {"y", TY}, {"largeur", TL}, {"hauteur", TH}}),
        (Json{{"ok", nullptr}}));
    // No wait: the page has drawn nothing new, so only the server shows the hole.
    const std::vector<std::string> percee = {"0,0,400x60", "0,60,50x90", "170,60,230x90", "0,150,400x150"};
    EXPECT_EQ(forme(d, w, ShapeBounding), percee);
    EXPECT_EQ(forme(d, w, ShapeInput), percee);
    EXPECT_EQ(test::pixels_differents(test::lire_ecran(d, TX, TY, TL, TH), test::decouper(fond, TX, TY, TL, TH)), 0u);
    // The pointer in the hole is over the desktop, not over the page.
    client.deplacer_curseur(TX + TL / 2, TY + TH / 2);
    Window racine = 0, enfant = 0;
    int rx, ry, wx, wy;
    unsigned masque;
    ASSERT_TRUE(XQueryPointer(d, DefaultRootWindow(d), &racine, &enfant, &rx, &ry, &wx, &wy, &masque));
    EXPECT_NE(enfant, w);

    ASSERT_EQ(h.fenetre({{"op", "percer"}, {"label", "calque"}}), (Json{{"ok", nullptr}}));
    const std::vector<std::string> pleine = {"0,0,400x300"};
    EXPECT_EQ(forme(d, w, ShapeBounding), pleine);
    EXPECT_EQ(forme(d, w, ShapeInput), pleine);
    ASSERT_TRUE(XQueryPointer(d, DefaultRootWindow(d), &racine, &enfant, &rx, &ry, &wx, &wy, &masque));
    EXPECT_EQ(enfant, w);
    EXPECT_TRUE(
        test::attendre_que([&] { return test::pixels_differents(test::lire_ecran(d, TX, TY, TL, TH), rouge) == 0; }));

    EXPECT_EQ(h.fenetre({{"op", "percer"}, {"label", "absente"}}),
              (Json{{"erreur", "La fenêtre « absente » est introuvable."}}));
}
