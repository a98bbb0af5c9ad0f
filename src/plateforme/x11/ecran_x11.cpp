#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <vector>

#include "commun/saturation.hpp"
#include "commun/texte.hpp"
#include "plateforme/ecran.hpp"
#include "plateforme/x11/connexion_x11.hpp"
#include "plateforme/x11/pixels_x11.hpp"

namespace pixomare::x11 {
namespace {

std::string latin1_en_utf8(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    for (unsigned char c : s) {
        if (c < 0x80) {
            r.push_back(static_cast<char>(c));
        } else {
            r.push_back(static_cast<char>(0xC0 | (c >> 6)));
            r.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return r;
}

ImageServeur decrire_image(const XImage& i) {
    return {reinterpret_cast<const uint8_t*>(i.data),
            static_cast<uint32_t>(i.width),
            static_cast<uint32_t>(i.height),
            static_cast<size_t>(i.bytes_per_line),
            i.bits_per_pixel,
            i.byte_order == MSBFirst,
            static_cast<uint32_t>(i.red_mask),
            static_cast<uint32_t>(i.green_mask),
            static_cast<uint32_t>(i.blue_mask)};
}

Resultat<ImageRgba> par_segment(Display* d, Window racine, const ZoneEcran& z, std::optional<SegmentImage>& segment) {
    if (!segment || !segment->cadrer(z.largeur, z.hauteur)) {
        // Made anew only for a larger zone than any before.
        segment.reset();
        segment.emplace(PIX_ESSAYER(SegmentImage::creer(d, DefaultVisual(d, DefaultScreen(d)),
                                                        DefaultDepth(d, DefaultScreen(d)), z.largeur, z.hauteur)));
    }
    PiegeErreurs piege(d);
    const Bool lu = XShmGetImage(d, racine, segment->image(), z.x, z.y, AllPlanes);
    if (auto e = piege.synchroniser(); e || !lu) {
        segment.reset();
        return Erreur("XShmGetImage : " + e.value_or("refusé"));
    }
    return convertir_en_rgba(decrire_image(*segment->image()));
}

Resultat<ImageRgba> par_requete(Display* d, Window racine, const ZoneEcran& z, PiegeErreurs& piege) {
    ImageX image(XGetImage(d, racine, z.x, z.y, z.largeur, z.hauteur, AllPlanes, ZPixmap));
    if (auto e = piege.synchroniser(); e || !image) return Erreur("XGetImage : " + e.value_or("refusé"));
    return convertir_en_rgba(decrire_image(*image));
}

std::string titre_fenetre(Display* d, Window f) {
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    if (auto p = lire_propriete(d, f, XInternAtom(d, "_NET_WM_NAME", False), utf8);
        p && p->format == 8 && p->type == utf8)
        return utf8_lisible({reinterpret_cast<const char*>(p->donnees.get()), p->nombre});
    XTextProperty tp{};
    if (!XGetWMName(d, f, &tp) || !tp.value) return {};
    DonneesX<unsigned char> valeur(tp.value);
    if (tp.format != 8) return {};
    const std::string_view brut(reinterpret_cast<const char*>(tp.value), tp.nitems);
    if (tp.encoding == XA_STRING) return latin1_en_utf8(brut);
    if (tp.encoding == utf8) return utf8_lisible(brut);
    char** liste = nullptr;
    int n = 0;
    if (Xutf8TextPropertyToTextList(d, &tp, &liste, &n) < Success || !liste) return {};
    std::string titre = n > 0 && liste[0] ? utf8_lisible(liste[0]) : std::string();
    XFreeStringList(liste);
    return titre;
}

std::string classe_fenetre(Display* d, Window f) {
    XClassHint indice{};
    if (!XGetClassHint(d, f, &indice)) return {};
    DonneesX<char> nom(indice.res_name), classe(indice.res_class);
    if (classe && *classe) return latin1_en_utf8(classe.get());
    if (nom && *nom) return latin1_en_utf8(nom.get());
    return {};
}

std::optional<long> pid_fenetre(Display* d, Window f) {
    auto p = lire_propriete(d, f, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL);
    if (!p || p->format != 32 || p->nombre < 1) return std::nullopt;
    const long pid = reinterpret_cast<const long*>(p->donnees.get())[0];
    if (pid <= 0) return std::nullopt;
    return pid;
}

// A PID only means something on the machine that owns the window.
bool sur_cette_machine(Display* d, Window f) {
    XTextProperty tp{};
    if (!XGetWMClientMachine(d, f, &tp) || !tp.value) return true;
    DonneesX<unsigned char> valeur(tp.value);
    char hote[HOST_NAME_MAX + 1] = {};
    if (gethostname(hote, sizeof hote - 1) != 0) return false;
    return std::string_view(reinterpret_cast<const char*>(tp.value), tp.nitems) == hote;
}

std::string nom_processus(long pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/comm");
    std::string nom;
    std::getline(f, nom);
    return utf8_lisible(nom);
}

std::vector<Atom> atomes(Display* d, Window f, const char* nom) {
    std::vector<Atom> r;
    auto p = lire_propriete(d, f, XInternAtom(d, nom, False), XA_ATOM);
    if (!p || p->format != 32) return r;
    const auto* a = reinterpret_cast<const Atom*>(p->donnees.get());
    r.assign(a, a + p->nombre);
    return r;
}

std::optional<unsigned long> cardinal(Display* d, Window f, const char* nom) {
    auto p = lire_propriete(d, f, XInternAtom(d, nom, False), XA_CARDINAL);
    if (!p || p->format != 32 || p->nombre < 1) return std::nullopt;
    return reinterpret_cast<const unsigned long*>(p->donnees.get())[0];
}

GenreFenetre genre_fenetre(Display* d, Window f) {
    const auto types = atomes(d, f, "_NET_WM_WINDOW_TYPE");
    if (types.empty()) return GenreFenetre::normale;
    auto est = [&](const char* nom) { return types.front() == XInternAtom(d, nom, False); };
    if (est("_NET_WM_WINDOW_TYPE_NORMAL") || est("_NET_WM_WINDOW_TYPE_DIALOG")) return GenreFenetre::normale;
    if (est("_NET_WM_WINDOW_TYPE_UTILITY") || est("_NET_WM_WINDOW_TYPE_TOOLBAR") || est("_NET_WM_WINDOW_TYPE_MENU") ||
        est("_NET_WM_WINDOW_TYPE_SPLASH"))
        return GenreFenetre::outil;
    if (est("_NET_WM_WINDOW_TYPE_DOCK")) return GenreFenetre::dock;
    if (est("_NET_WM_WINDOW_TYPE_DESKTOP")) return GenreFenetre::bureau;
    return GenreFenetre::autre;
}

// The managed windows bottom to top: the window manager's stacking list,
// else (no window manager) the root's children.
std::vector<Window> fenetres_empilees(Display* d, Window racine, bool& gerees) {
    std::vector<Window> r;
    if (auto p = lire_propriete(d, racine, XInternAtom(d, "_NET_CLIENT_LIST_STACKING", False), XA_WINDOW);
        p && p->format == 32 && p->nombre > 0) {
        const auto* w = reinterpret_cast<const Window*>(p->donnees.get());
        r.assign(w, w + p->nombre);
        gerees = true;
        return r;
    }
    gerees = false;
    Window rr, parent;
    Window* enfants = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, racine, &rr, &parent, &enfants, &n)) return r;
    DonneesX<Window> garde(enfants);
    if (enfants) r.assign(enfants, enfants + n);
    return r;
}

std::optional<FenetreBureau> decrire_fenetre_empilee(Display* d, Window racine, Window f, bool geree,
                                                     std::optional<unsigned long> bureau_courant, PiegeErreurs& piege) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, f, &a) || piege.synchroniser()) return std::nullopt;
    // Without a window manager, pop-ups and menus are unmanaged children.
    if (!geree && a.override_redirect) return std::nullopt;
    int x = 0, y = 0;
    Window enfant;
    if (!XTranslateCoordinates(d, f, racine, 0, 0, &x, &y, &enfant) || piege.synchroniser()) return std::nullopt;
    FenetreBureau b;
    b.id = f;
    b.titre = titre_fenetre(d, f);
    b.visible = a.map_state == IsViewable;
    int64_t gauche = x, haut = y, largeur = a.width, hauteur = a.height;
    if (auto p = lire_propriete(d, f, XInternAtom(d, "_NET_FRAME_EXTENTS", False), XA_CARDINAL);
        p && p->format == 32 && p->nombre >= 4) {
        const auto* e = reinterpret_cast<const long*>(p->donnees.get());
        gauche -= e[0];
        haut -= e[2];
        largeur += e[0] + e[1];
        hauteur += e[2] + e[3];
    }
    b.x = sature<int32_t>(gauche);
    b.y = sature<int32_t>(haut);
    b.largeur = sature<uint32_t>(largeur);
    b.hauteur = sature<uint32_t>(hauteur);
    const auto etats = atomes(d, f, "_NET_WM_STATE");
    b.minimisee = std::find(etats.begin(), etats.end(), XInternAtom(d, "_NET_WM_STATE_HIDDEN", False)) != etats.end();
    if (bureau_courant) {
        const auto bureau = cardinal(d, f, "_NET_WM_DESKTOP");
        b.autre_bureau = bureau && *bureau != 0xFFFFFFFFul && *bureau != *bureau_courant;
    }
    b.genre = genre_fenetre(d, f);
    const auto pid = pid_fenetre(d, f);
    b.du_programme = pid && sur_cette_machine(d, f) && *pid == static_cast<long>(getpid());
    return b;
}

class EcranX11 final : public Ecran {
public:
    explicit EcranX11(std::shared_ptr<Connexion> c) : m_connexion(std::move(c)) {}

    Resultat<ImageRgba> copier(const ZoneEcran& z) override {
        return m_connexion->avec([&](Display* d, PiegeErreurs& piege) -> Resultat<ImageRgba> {
            const Window racine = DefaultRootWindow(d);
            Window r;
            int rx, ry;
            unsigned l, h, bord, profondeur;
            if (!XGetGeometry(d, racine, &r, &rx, &ry, &l, &h, &bord, &profondeur))
                return Erreur("géométrie de l'écran X illisible");
            const int64_t droite = int64_t{z.x} + z.largeur, bas = int64_t{z.y} + z.hauteur;
            if (z.largeur == 0 || z.hauteur == 0 || z.x < 0 || z.y < 0 || droite > l || bas > h)
                return Erreur("la zone " + std::to_string(z.x) + ", " + std::to_string(z.y) + ", " +
                              std::to_string(z.largeur) + " x " + std::to_string(z.hauteur) + " sort de l'écran X de " +
                              std::to_string(l) + " x " + std::to_string(h));
            if (m_connexion->shm()) {
                if (auto image = par_segment(d, racine, z, m_connexion->segment())) return image;
                // A remote server or a refused segment: the plain request still works.
            }
            return par_requete(d, racine, z, piege);
        });
    }

    uint64_t fenetre_premier_plan() override {
        auto r = m_connexion->avec([](Display* d, PiegeErreurs&) -> Resultat<uint64_t> {
            auto p = lire_propriete(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False), XA_WINDOW);
            if (!p || p->format != 32 || p->nombre < 1) return uint64_t{0};
            return static_cast<uint64_t>(reinterpret_cast<const unsigned long*>(p->donnees.get())[0]);
        });
        return r.value_or(0);
    }

    DescriptionFenetre decrire_fenetre(uint64_t fenetre) override {
        if (fenetre == 0) return {};
        auto r = m_connexion->avec([fenetre](Display* d, PiegeErreurs& piege) -> Resultat<DescriptionFenetre> {
            const Window f = static_cast<Window>(fenetre);
            XWindowAttributes attributs;
            if (!XGetWindowAttributes(d, f, &attributs) || piege.synchroniser()) return DescriptionFenetre{};
            DescriptionFenetre description;
            description.titre = titre_fenetre(d, f);
            description.application = classe_fenetre(d, f);
            const auto pid = pid_fenetre(d, f);
            const bool locale = sur_cette_machine(d, f);
            description.du_programme = pid && locale && *pid == static_cast<long>(getpid());
            if (description.application.empty() && pid && locale) description.application = nom_processus(*pid);
            return description;
        });
        return r.value_or(DescriptionFenetre{});
    }

    void activer_fenetre(uint64_t fenetre) override {
        (void)m_connexion->avec([fenetre](Display* d, PiegeErreurs& piege) -> Resultat<void> {
            const Window f = static_cast<Window>(fenetre);
            XWindowAttributes a;
            if (!XGetWindowAttributes(d, f, &a) || piege.synchroniser()) return {};
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = f;
            e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
            e.xclient.format = 32;
            // Source 2: a pager acting for the user, which window managers obey.
            e.xclient.data.l[0] = 2;
            e.xclient.data.l[1] = CurrentTime;
            XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
            XRaiseWindow(d, f);
            (void)piege.synchroniser();
            return {};
        });
    }

    std::vector<FenetreBureau> lister_fenetres() override {
        auto r = m_connexion->avec([](Display* d, PiegeErreurs& piege) -> Resultat<std::vector<FenetreBureau>> {
            const Window racine = DefaultRootWindow(d);
            bool gerees = false;
            const auto pile = fenetres_empilees(d, racine, gerees);
            const auto courant = cardinal(d, racine, "_NET_CURRENT_DESKTOP");
            std::vector<FenetreBureau> liste;
            for (auto it = pile.rbegin(); it != pile.rend(); ++it)
                if (auto b = decrire_fenetre_empilee(d, racine, *it, gerees, courant, piege))
                    liste.push_back(std::move(*b));
            return liste;
        });
        return r.value_or(std::vector<FenetreBureau>{});
    }

private:
    std::shared_ptr<Connexion> m_connexion;
};

}  // namespace

std::unique_ptr<Ecran> creer_ecran(std::shared_ptr<Connexion> connexion) {
    return std::make_unique<EcranX11>(std::move(connexion));
}

}  // namespace pixomare::x11

namespace pixomare {

ServicesEcran creer_services_ecran_x11(std::string_view affichage) {
    auto connexion = std::make_shared<x11::Connexion>(std::string(affichage));
    return {x11::creer_moniteurs(connexion), x11::creer_ecran(connexion)};
}

}  // namespace pixomare
