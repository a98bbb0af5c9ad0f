// Tool windows and windows that refuse the focus, read back from the X
// server of the test's own.
#include "hote/essai.hpp"
#include "outils/xvfb.hpp"

// After the test headers: Xlib's macros would rename their identifiers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace pixomare;
using test::HoteEssai;
using test::XvfbPrive;

namespace {

// The X window of the GTK window titled `titre`.
Window trouver(Display* d, Window w, const std::string& titre) {
    // Searches depth first from w and returns the first window whose name equals titre, or 0 if
    // none matches. Each name and each child list is freed after use.
    char* nom = nullptr;
    if (XFetchName(d, w, &nom) && nom) {
        const bool trouve = titre == nom;
        XFree(nom);
        if (trouve) return w;
    }
    Window racine, parent, *enfants = nullptr;
    unsigned n = 0;
    Window r = 0;
    if (XQueryTree(d, w, &racine, &parent, &enfants, &n)) {
        for (unsigned i = 0; i < n && !r; ++i) r = trouver(d, enfants[i], titre);
        if (enfants) XFree(enfants);
    }
    return r;
}

std::vector<std::string> atomes(Display* d, Window w, const char* propriete) {
    Atom type;
    int format;
    unsigned long n, reste;
    unsigned char* donnees = nullptr;
    std::vector<std::string> noms;
    // Reads up to 64 items of an ATOM-typed property and returns their names. The result is empty
    // if the property is missing or of another type.
    if (XGetWindowProperty(d, w, XInternAtom(d, propriete, False), 0, 64, False, XA_ATOM, &type, &format, &n, &reste,
                           &donnees) == Success &&
        donnees) {
        for (unsigned long i = 0; i < n; ++i) {
            char* nom = XGetAtomName(d, reinterpret_cast<Atom*>(donnees)[i]);
            noms.emplace_back(nom);
            XFree(nom);
        }
        XFree(donnees);
    }
    return noms;
}

bool accepte_la_saisie(Display* d, Window w) {
    XWMHints* h = XGetWMHints(d, w);
    // Without hints, or with hints lacking InputHint, the window counts as accepting input. Only
    // an explicit input of false refuses it.
    const bool oui = !h || !(h->flags & InputHint) || h->input;
    if (h) XFree(h);
    return oui;
}

bool contient(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

TEST(Fenetres, MarqueeOutilEtFocusRefuse) {
    XvfbPrive x("1280x800x24");
    HoteEssai h({"principale=essai.html"}, {}, {{"DISPLAY", x.affichage()}});
    // Both windows are created hidden, so the marks below are set before they are first shown.
    for (const char* label : {"video-barre", "epingle-3"})
        EXPECT_EQ(h.fenetre({{"op", "creer"}, {"options", {{"label", label}, {"titre", label}, {"visible", false}}}}),
                  (Json{{"ok", nullptr}}));
    // Marked while hidden: the window manager reads the hints when it maps.
    EXPECT_EQ(h.fenetre({{"op", "outil"}, {"label", "video-barre"}}), (Json{{"ok", nullptr}}));
    // Only the bar is marked; epingle-3 is the unmarked window to compare with.
    EXPECT_EQ(h.fenetre({{"op", "refuser_focus"}, {"label", "video-barre"}}), (Json{{"ok", nullptr}}));
    for (const char* label : {"video-barre", "epingle-3"}) {
        // Each page is awaited before its window is shown. visibilityState confirms that the
        // window was mapped.
        h.attendre_page(label);
        EXPECT_EQ(h.fenetre({{"op", "montrer"}, {"label", label}}), (Json{{"ok", nullptr}}));
        EXPECT_TRUE(h.attendre(label, "return document.visibilityState === 'visible';"));
    }

    // A separate Xlib connection, used only to read back what the server holds.
    Display* d = XOpenDisplay(x.affichage().c_str());
    ASSERT_NE(d, nullptr);
    const Window barre = trouver(d, DefaultRootWindow(d), "video-barre");
    const Window epingle = trouver(d, DefaultRootWindow(d), "epingle-3");
    ASSERT_NE(barre, 0u);
    ASSERT_NE(epingle, 0u);
    const auto etat = atomes(d, barre, "_NET_WM_STATE");
    EXPECT_TRUE(contient(etat, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(contient(etat, "_NET_WM_STATE_SKIP_PAGER"));
    EXPECT_EQ(atomes(d, barre, "_NET_WM_WINDOW_TYPE"), std::vector<std::string>{"_NET_WM_WINDOW_TYPE_UTILITY"});
    EXPECT_FALSE(accepte_la_saisie(d, barre));
    // The unmarked window keeps the taskbar, the normal type and input.
    EXPECT_FALSE(contient(atomes(d, epingle, "_NET_WM_STATE"), "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_EQ(atomes(d, epingle, "_NET_WM_WINDOW_TYPE"), std::vector<std::string>{"_NET_WM_WINDOW_TYPE_NORMAL"});
    EXPECT_TRUE(accepte_la_saisie(d, epingle));
    XCloseDisplay(d);

    // Focusing: the pin takes the focus; the bar, asked, does not take it.
    EXPECT_EQ(h.fenetre({{"op", "focaliser"}, {"label", "epingle-3"}}), (Json{{"ok", nullptr}}));
    // Proves that a focus request on an ordinary window does take effect.
    EXPECT_TRUE(h.attendre("epingle-3", "return document.hasFocus();"));
    // The listener is set on the bar before its focus is asked for, so a stray focus event would
    // be seen.
    EXPECT_EQ(
        h.js("video-barre",
             "window.focus_recu = false; addEventListener('focus', () => (window.focus_recu = true)); return true;"),
        Json(true));
    // Starting to watch empties both journals, so only the focus events that follow are recorded.
    for (const char* label : {"video-barre", "principale"})
        EXPECT_EQ(h.fenetre({{"op", "surveiller"}, {"label", label}}), (Json{{"ok", nullptr}}));
    EXPECT_EQ(h.fenetre({{"op", "focaliser"}, {"label", "video-barre"}}), (Json{{"ok", nullptr}}));
    // The server answers the host's requests in order: once the main
    // window, focused next, has its focus, the bar's would have come before.
    EXPECT_EQ(h.fenetre({{"op", "focaliser"}, {"label", "principale"}}), (Json{{"ok", nullptr}}));
    const auto a_le_focus = [&](const char* label) {
        const Json journal = h.fenetre({{"op", "journal"}, {"label", label}});
        return journal.contains("ok") && journal["ok"].is_array() &&
               contient(journal["ok"].get<std::vector<std::string>>(), "focus");
    };
    // Waits for the main window's focus event. By then, any focus event for the bar would already
    // have arrived.
    ASSERT_TRUE(test::attendre_que([&] { return a_le_focus("principale"); }));
    EXPECT_FALSE(a_le_focus("video-barre"));
    // The bar's page saw no focus event and does not have the focus.
    EXPECT_EQ(h.js("video-barre", "return [window.focus_recu, document.hasFocus()];"), Json::array({false, false}));
}

TEST(Fenetres, TransparenteJusquAuServeurX) {
    XvfbPrive x("1280x800x24");
    HoteEssai h({"principale=essai.html"}, {}, {{"DISPLAY", x.affichage()}});
    EXPECT_EQ(h.fenetre({{"op", "creer"},
                         {"options",
                          {{"label", "pastille"},
                           {"titre", "transparente"},
                           {"transparente", true},
                           {"decoree", false},
                           {"x", 500},
                           {"y", 0}}}}),
              (Json{{"ok", nullptr}}));
    h.attendre_page("pastille");
    EXPECT_TRUE(h.attendre("pastille", "return document.readyState === 'complete';"));

    Display* d = XOpenDisplay(x.affichage().c_str());
    ASSERT_NE(d, nullptr);
    const Window w = trouver(d, DefaultRootWindow(d), "transparente");
    ASSERT_NE(w, 0u);
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(d, w, &a));
    // A depth of 32 means the window got a visual with an alpha channel.
    EXPECT_EQ(a.depth, 32) << "an RGBA visual";
    // Where the page paints nothing, the window's pixels are fully
    // transparent (ARGB 0); an ordinary window there is white.
    auto pixel = [d](Window f) {
        // Reads the single pixel at 200,250 of the window. 0xdeadbeef stands for a failed read, so
        // any check against it fails.
        XImage* i = XGetImage(d, f, 200, 250, 1, 1, AllPlanes, ZPixmap);
        const unsigned long p = i ? XGetPixel(i, 0, 0) : 0xdeadbeef;
        if (i) XDestroyImage(i);
        return p;
    };
    EXPECT_EQ(pixel(w), 0x00000000ul);
    // At the same point, the main window, titled "Pixomare", shows white with no alpha byte.
    EXPECT_EQ(pixel(trouver(d, DefaultRootWindow(d), "Pixomare")), 0xfffffful);
    XCloseDisplay(d);
}
