/*
 * Test helpers around a private X server. XvfbPrive starts Xvfb and learns its display number.
 * Free functions build, crop, compare and read RGBA pictures, with four bytes per pixel in R, G,
 * B, A order, converted to or from X pixel values at the edges. ClientX sets what a test needs on
 * the root window and its screens, and each of its setters ends with XSync, so the server has
 * applied the change before the test goes on.
 */
#include "outils/xvfb.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pixomare::test {

// m_dossier is declared before m_serveur, so the folder exists when the process receives it here.
// -displayfd 1 lets Xvfb pick a free display and write its number and a newline to stdout;
// -noreset keeps the server from resetting when its last client leaves.
XvfbPrive::XvfbPrive(const std::string& geometrie) {
    m_serveur = std::make_unique<Processus>(
        "/usr/bin/Xvfb",
        std::vector<std::string>{"-displayfd", "1", "-screen", "0", geometrie, "-nolisten", "tcp", "-noreset"},
        std::map<std::string, std::optional<std::string>>{}, m_dossier / "xvfb");
    std::string numero;
    // Waits for a complete line: for an output of 99 followed by a newline, numero is 99 and the
    // display becomes :99. If the wait gives up, the server's error output goes into the
    // exception.
    const bool pret = attendre_que([&] {
        const std::string sortie = m_serveur->sortie_standard();
        const auto fin = sortie.find('\n');
        if (fin == std::string::npos) return false;
        numero = sortie.substr(0, fin);
        return true;
    });
    if (!pret) throw std::runtime_error("Xvfb ne démarre pas : " + m_serveur->sortie_erreur());
    m_affichage = ":" + numero;
}

// Each channel wraps modulo 256; for graine 0 the pixel at (1, 0) is R 7, G 1, B 0, and alpha is
// always 255.
ImageRgba motif_test(uint32_t largeur, uint32_t hauteur, uint8_t graine) {
    ImageRgba image{largeur, hauteur, std::vector<uint8_t>(4ull * largeur * hauteur)};
    for (uint32_t y = 0; y < hauteur; ++y) {
        for (uint32_t x = 0; x < largeur; ++x) {
            uint8_t* p = &image.pixels[4ull * (y * uint64_t{largeur} + x)];
            p[0] = static_cast<uint8_t>(x * 7 + y * 3 + graine);
            p[1] = static_cast<uint8_t>((x ^ (y * 5)) + graine * 3);
            p[2] = static_cast<uint8_t>(y * 11 + (x >> 3) + graine * 7);
            p[3] = 255;
        }
    }
    return image;
}

// Copies row by row; row j starts at byte 4 × ((y + j) × source width + x) of the source, and the
// rectangle is taken as lying inside it.
ImageRgba decouper(const ImageRgba& source, uint32_t x, uint32_t y, uint32_t l, uint32_t h) {
    ImageRgba r{l, h, std::vector<uint8_t>(4ull * l * h)};
    for (uint32_t j = 0; j < h; ++j)
        std::copy_n(&source.pixels[4ull * ((y + j) * uint64_t{source.largeur} + x)], 4ull * l, &r.pixels[4ull * j * l]);
    return r;
}

size_t pixels_differents(const ImageRgba& a, const ImageRgba& b) {
    // Sizes that disagree give SIZE_MAX, which no real count reaches.
    if (a.largeur != b.largeur || a.hauteur != b.hauteur || a.pixels.size() != b.pixels.size()) return SIZE_MAX;
    size_t n = 0;
    // Pixels are compared four bytes at a time, so a difference in alpha alone also counts.
    for (size_t i = 0; i < a.pixels.size(); i += 4) n += !std::equal(&a.pixels[i], &a.pixels[i] + 4, &b.pixels[i]);
    return n;
}

// Depth first: w itself is checked through WM_NAME, then each child's subtree in the order the
// server lists them, stopping at the first match; a failed tree query gives 0 for that branch.
Window fenetre_titree(Display* d, Window w, const char* titre) {
    char* nom = nullptr;
    if (XFetchName(d, w, &nom) && nom) {
        const bool trouve = std::string(nom) == titre;
        XFree(nom);
        if (trouve) return w;
    }
    Window racine, parent, *enfants = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &racine, &parent, &enfants, &n)) return 0;
    Window f = 0;
    for (unsigned i = 0; i < n && !f; ++i) f = fenetre_titree(d, enfants[i], titre);
    if (enfants) XFree(enfants);
    return f;
}

ImageRgba lire_ecran(Display* d, int x, int y, unsigned largeur, unsigned hauteur) {
    // Reads from the root window; if the read fails, the picture comes back all zero, alpha
    // included.
    XImage* i = XGetImage(d, DefaultRootWindow(d), x, y, largeur, hauteur, AllPlanes, ZPixmap);
    ImageRgba r{largeur, hauteur, std::vector<uint8_t>(4ull * largeur * hauteur)};
    if (!i) return r;
    for (unsigned v = 0; v < hauteur; ++v)
        for (unsigned u = 0; u < largeur; ++u) {
            const unsigned long p = XGetPixel(i, static_cast<int>(u), static_cast<int>(v));
            uint8_t* o = &r.pixels[4ull * (v * largeur + u)];
            // The pixel value is split as 0xRRGGBB; alpha is forced to 255.
            o[0] = static_cast<uint8_t>(p >> 16), o[1] = static_cast<uint8_t>(p >> 8), o[2] = static_cast<uint8_t>(p);
            o[3] = 255;
        }
    XDestroyImage(i);
    return r;
}

// Throws when the display cannot be opened, so no member ever works on a null connection.
ClientX::ClientX(const std::string& affichage) : m_d(XOpenDisplay(affichage.c_str())) {
    if (!m_d) throw std::runtime_error("affichage " + affichage + " injoignable");
}

ClientX::~ClientX() {
    // The picture dies with this connection: a compositor must not keep reading it.
    if (m_fond) XDeleteProperty(m_d, DefaultRootWindow(m_d), XInternAtom(m_d, "_XROOTPMAP_ID", False));
    XCloseDisplay(m_d);
}

void ClientX::poser_fond(const ImageRgba& image, int x, int y) {
    const Window racine = DefaultRootWindow(m_d);
    const int ecran = DefaultScreen(m_d);
    const unsigned l = DisplayWidth(m_d, ecran), h = DisplayHeight(m_d, ecran);
    // The pixmap covers the whole screen and is first filled with pixel 0, so the area outside the
    // picture has that colour instead of undefined content.
    const Pixmap fond = XCreatePixmap(m_d, racine, l, h, DefaultDepth(m_d, ecran));
    GC gc = XCreateGC(m_d, fond, 0, nullptr);
    XSetForeground(m_d, gc, 0);
    XFillRectangle(m_d, fond, gc, 0, 0, l, h);
    // 32-bit BGRX, the layout of a depth-24 TrueColor visual.
    std::vector<char> octets(4ull * image.largeur * image.hauteur);
    // Swaps R and B in each pixel: RGBA bytes 10, 20, 30, 255 become 30, 20, 10, 0.
    for (size_t i = 0; i < octets.size(); i += 4) {
        octets[i] = static_cast<char>(image.pixels[i + 2]);
        octets[i + 1] = static_cast<char>(image.pixels[i + 1]);
        octets[i + 2] = static_cast<char>(image.pixels[i]);
        octets[i + 3] = 0;
    }
    XImage* xi = XCreateImage(m_d, DefaultVisual(m_d, ecran), DefaultDepth(m_d, ecran), ZPixmap, 0, octets.data(),
                              image.largeur, image.hauteur, 32, 0);
    XPutImage(m_d, fond, gc, xi, 0, 0, x, y, image.largeur, image.hauteur);
    // The bytes belong to the vector; clearing data keeps XDestroyImage from freeing them.
    xi->data = nullptr;
    XDestroyImage(xi);
    XFreeGC(m_d, gc);
    XSetWindowBackgroundPixmap(m_d, racine, fond);
    XClearWindow(m_d, racine);
    // A compositor paints the root from this property, not from its background.
    XChangeProperty(m_d, racine, XInternAtom(m_d, "_XROOTPMAP_ID", False), XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&fond), 1);
    // The previous pixmap is freed only after the property names the new one.
    if (m_fond) XFreePixmap(m_d, m_fond);
    m_fond = fond;
    XSync(m_d, False);
}

void ClientX::definir_moniteurs(const std::vector<MoniteurTest>& moniteurs) {
    const Window racine = DefaultRootWindow(m_d);
    // Monitors this client set earlier are removed first, so a second call replaces them instead
    // of adding to them.
    for (const auto& nom : m_moniteurs) XRRDeleteMonitor(m_d, racine, XInternAtom(m_d, nom.c_str(), False));
    m_moniteurs.clear();
    XSync(m_d, False);
    int n = 0;
    // Takes the first output of the first active monitor still reported, so the first new monitor
    // can be tied to it; every other monitor gets no output.
    XRRMonitorInfo* actuels = XRRGetMonitors(m_d, racine, True, &n);
    const RROutput sortie = n > 0 && actuels[0].noutput > 0 ? actuels[0].outputs[0] : None;
    XRRFreeMonitors(actuels);
    for (size_t i = 0; i < moniteurs.size(); ++i) {
        const auto& m = moniteurs[i];
        const bool avec_sortie = i == 0 && sortie != None;
        XRRMonitorInfo* info = XRRAllocateMonitor(m_d, avec_sortie ? 1 : 0);
        info->name = XInternAtom(m_d, m.nom.c_str(), False);
        info->x = m.x;
        info->y = m.y;
        info->width = m.largeur;
        info->height = m.hauteur;
        info->mwidth = 100;
        info->mheight = 100;
        info->primary = m.principal;
        if (avec_sortie) info->outputs[0] = sortie;
        XRRSetMonitor(m_d, racine, info);
        XRRFreeMonitors(info);
        m_moniteurs.push_back(m.nom);
    }
    XSync(m_d, False);
}

void ClientX::definir_ressources(const std::string& texte) {
    // Replaces RESOURCE_MANAGER on the root with the text exactly as given.
    XChangeProperty(m_d, DefaultRootWindow(m_d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(texte.data()), static_cast<int>(texte.size()));
    XSync(m_d, False);
}

void ClientX::deplacer_curseur(int x, int y) {
    XWarpPointer(m_d, None, DefaultRootWindow(m_d), 0, 0, 0, 0, x, y);
    XSync(m_d, False);
}

Window ClientX::creer_fenetre(const ProprietesFenetre& p) {
    // A 10×10 child of the root, not mapped here; only the properties that were asked for are set.
    const Window f = XCreateSimpleWindow(m_d, DefaultRootWindow(m_d), 0, 0, 10, 10, 0, 0, 0);
    if (!p.titre_utf8.empty())
        XChangeProperty(m_d, f, XInternAtom(m_d, "_NET_WM_NAME", False), XInternAtom(m_d, "UTF8_STRING", False), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(p.titre_utf8.data()),
                        static_cast<int>(p.titre_utf8.size()));
    if (!p.titre_latin1.empty())
        XChangeProperty(m_d, f, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(p.titre_latin1.data()),
                        static_cast<int>(p.titre_latin1.size()));
    if (!p.instance.empty() || !p.classe.empty()) {
        // WM_CLASS holds two NUL-terminated strings: instance a and class B give the four bytes a,
        // NUL, B, NUL.
        std::string s = p.instance + '\0' + p.classe + '\0';
        XChangeProperty(m_d, f, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
    }
    if (p.pid) {
        // Xlib takes format-32 property data as an array of long, hence the copy into a long.
        long pid = p.pid;
        XChangeProperty(m_d, f, XInternAtom(m_d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    if (!p.machine.empty())
        XChangeProperty(m_d, f, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(p.machine.data()), static_cast<int>(p.machine.size()));
    XSync(m_d, False);
    return f;
}

void ClientX::definir_fenetre_active(Window f) {
    // Copied into an unsigned long for the same reason: format-32 data is passed as longs.
    unsigned long valeur = f;
    XChangeProperty(m_d, DefaultRootWindow(m_d), XInternAtom(m_d, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&valeur), 1);
    XSync(m_d, False);
}

}  // namespace pixomare::test
