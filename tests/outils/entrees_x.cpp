/*
 * Drives and watches an X display for input tests. xdotool sends events through a child process,
 * ouvrir_menu detects a popup by comparing the override-redirect windows under the pointer before
 * and after a click, and FenetreTemoin is a window of its own client that logs button events.
 * FenetreTemoin holds its own Display connection, and attendre_affichage and jusqu_a both drain
 * that connection's event queue, so events one call reads are not seen by the next.
 */
#include "outils/entrees_x.hpp"

#include <X11/Xutil.h>

#include <set>
#include <stdexcept>

#include "outils/dossier_temp.hpp"
#include "outils/processus.hpp"

namespace pixomare::test {

bool xdotool(const std::string& affichage, const std::vector<std::string>& arguments) {
    // The folder that holds xdotool's output files is declared before the process, so it outlives
    // it; a timeout or a nonzero exit gives false.
    DossierTemp sorties;
    Processus p("/usr/bin/xdotool", arguments, {{"DISPLAY", affichage}}, sorties / "xdotool");
    const auto code = p.attendre(std::chrono::seconds(20));
    return code && *code == 0;
}

namespace {

std::set<Window> popups_au_pointeur(Display* d) {
    std::set<Window> popups;
    Window racine = 0, enfant = 0, parent = 0, *enfants = nullptr;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned masque = 0, n = 0;
    if (!XQueryPointer(d, DefaultRootWindow(d), &racine, &enfant, &x, &y, &wx, &wy, &masque)) return popups;
    // The probe point is 4 pixels below and right of the pointer, inside a menu popped at the
    // pointer, rather than the pointer spot itself.
    x += 4;
    y += 4;
    if (!XQueryTree(d, DefaultRootWindow(d), &racine, &parent, &enfants, &n)) return popups;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        // Only direct children of the root that are viewable, override-redirect and contain the
        // probe point are counted.
        if (XGetWindowAttributes(d, enfants[i], &a) && a.map_state == IsViewable && a.override_redirect && a.x <= x &&
            x < a.x + a.width && a.y <= y && y < a.y + a.height)
            popups.insert(enfants[i]);
    }
    XFree(enfants);
    return popups;
}

}  // namespace

bool ouvrir_menu(const std::string& affichage, const std::function<void()>& ouvrir, std::chrono::milliseconds delai) {
    Display* d = XOpenDisplay(affichage.c_str());
    if (!d) return false;
    // Popups already present before the click are excluded, so only a window that appears
    // afterwards counts as the menu.
    const auto avant = popups_au_pointeur(d);
    ouvrir();
    const bool ouvert = attendre_que(
        [&] {
            for (Window w : popups_au_pointeur(d))
                if (!avant.contains(w)) return true;
            return false;
        },
        delai);
    XCloseDisplay(d);
    return ouvert;
}

FenetreTemoin::FenetreTemoin(const std::string& affichage, int x, int y, unsigned largeur, unsigned hauteur)
    : m_d(XOpenDisplay(affichage.c_str())) {
    if (!m_d) throw std::runtime_error("écran de test injoignable");
    XSetWindowAttributes a{};
    // Override-redirect keeps a window manager from moving or decorating the window, so it lands
    // exactly at (x, y).
    a.override_redirect = True;
    a.background_pixel = 0x3366cc;
    a.event_mask = ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    m_fenetre = XCreateWindow(m_d, DefaultRootWindow(m_d), x, y, largeur, hauteur, 0, CopyFromParent, InputOutput,
                              CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
    XMapRaised(m_d, m_fenetre);
    XFlush(m_d);
}

FenetreTemoin::~FenetreTemoin() { XCloseDisplay(m_d); }

bool FenetreTemoin::attendre_affichage(std::chrono::milliseconds delai) {
    return attendre_que(
        [&] {
            // Each poll drains every queued event; a MapNotify, delivered through
            // StructureNotifyMask, means the window is shown.
            while (XPending(m_d)) {
                XEvent e;
                XNextEvent(m_d, &e);
                if (e.type == MapNotify) return true;
            }
            return false;
        },
        delai);
}

std::vector<std::pair<int, unsigned>> FenetreTemoin::jusqu_a(unsigned sentinelle, std::chrono::milliseconds delai) {
    std::vector<std::pair<int, unsigned>> recus;
    bool vue = false;
    attendre_que(
        [&] {
            while (XPending(m_d)) {
                XEvent e;
                XNextEvent(m_d, &e);
                if (e.type != ButtonPress && e.type != ButtonRelease) continue;
                // The sentinel button is not recorded; its release ends the wait, and because
                // events arrive in order, everything sent before it has been read by then.
                if (e.xbutton.button == sentinelle) {
                    if (e.type == ButtonRelease) vue = true;
                    continue;
                }
                recus.emplace_back(e.type, e.xbutton.button);
            }
            return vue;
        },
        delai);
    // On timeout the entry (-1, sentinelle) marks that the sentinel never arrived.
    if (!vue) recus.emplace_back(-1, sentinelle);
    return recus;
}

bool FenetreTemoin::saisir_touche(const std::string& symbole, unsigned modificateurs) {
    // An unknown symbol name gives keycode 0 and false; XSync makes the grab active before the
    // call returns.
    const KeyCode code = XKeysymToKeycode(m_d, XStringToKeysym(symbole.c_str()));
    if (!code) return false;
    XGrabKey(m_d, code, modificateurs, DefaultRootWindow(m_d), False, GrabModeAsync, GrabModeAsync);
    XSync(m_d, False);
    return true;
}

}  // namespace pixomare::test
