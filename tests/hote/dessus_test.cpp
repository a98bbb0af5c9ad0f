// A window shown on top without focus comes back above a window that has
// covered it since: the pill, the stack and the pins are brought back so.
#include <algorithm>

#include "hote/essai.hpp"
#include "outils/entrees_x.hpp"
#include "outils/xvfb.hpp"

using namespace pixomare;
using test::HoteEssai;

namespace {

// The root's children from bottom to top.
std::vector<Window> pile(Display* d) {
    // On failure the list stays empty; any list Xlib returned is freed with XFree.
    Window racine, parent, *enfants = nullptr;
    unsigned n = 0;
    std::vector<Window> v;
    if (XQueryTree(d, DefaultRootWindow(d), &racine, &parent, &enfants, &n)) v.assign(enfants, enfants + n);
    if (enfants) XFree(enfants);
    return v;
}

// False unless both are direct children of the root; a later position in the bottom-to-top list
// means a higher window.
bool au_dessus_de(Display* d, Window haut, Window bas) {
    const auto v = pile(d);
    const auto h = std::find(v.begin(), v.end(), haut), b = std::find(v.begin(), v.end(), bas);
    return h != v.end() && b != v.end() && h > b;
}

}  // namespace

TEST(Dessus, MontrerSansFocusRemonteUneFenetreDejaMontree) {
    test::XvfbPrive x("1280x800x24");
    test::ClientX client(x.affichage());
    Display* d = client.affichage();
    // The host and the test's own client both connect to this private server, so the test reads
    // the server's real stacking order.
    HoteEssai h({"principale=essai.html"}, {}, {{"DISPLAY", x.affichage()}});
    const Json options = {{"label", "pastille"},
                          {"titre", "Pastille essai"},
                          {"x", 700},
                          {"y", 400},
                          {"largeur", 200},
                          {"hauteur", 150},
                          {"visible", false},
                          {"au_dessus", true},
                          {"focalisable", false}};
    // The pill starts hidden, on top and not focusable; it is shown without focus only after its
    // page has loaded.
    ASSERT_EQ(h.fenetre({{"op", "creer"}, {"options", options}}), (Json{{"ok", nullptr}}));
    h.attendre_page("pastille");
    ASSERT_EQ(h.fenetre({{"op", "montrer_sans_focus"}, {"label", "pastille"}}), (Json{{"ok", nullptr}}));
    Window w = 0;
    // The title is how the pill is found among the X windows; attendre_que polls until the lookup
    // gives a non-zero window.
    ASSERT_TRUE(
        test::attendre_que([&] { return (w = test::fenetre_titree(d, DefaultRootWindow(d), "Pastille essai")) != 0; }));

    // Another application's window mapped over it.
    test::FenetreTemoin dessus(x.affichage(), 650, 350, 400, 300);
    ASSERT_TRUE(dessus.attendre_affichage());
    // The witness is taken to be the top of the root's stack right after it has mapped.
    const Window temoin = pile(d).back();
    ASSERT_TRUE(au_dessus_de(d, temoin, w));

    // A second show without focus on the already shown pill must restack it above the witness; the
    // order is polled until it flips.
    ASSERT_EQ(h.fenetre({{"op", "montrer_sans_focus"}, {"label", "pastille"}}), (Json{{"ok", nullptr}}));
    EXPECT_TRUE(test::attendre_que([&] { return au_dessus_de(d, w, temoin); }));
}
