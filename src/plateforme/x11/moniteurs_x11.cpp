/*
 * Lists the X monitors, reads and moves the pointer, and injects mouse-wheel notches. Each of
 * these X operations runs inside the shared connection's `avec` call, which hands a Display and an
 * error trap to a lambda. Each lambda ends with `piege.synchroniser()`, so errors from
 * asynchronous requests are reported as a `Resultat` error. Monitor listing first asks RandR 1.5
 * for monitors and otherwise treats the root window as a single monitor. It then tags every
 * monitor with the screen-wide Xft.dpi scale and clips each to the window manager's work area.
 */
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "commun/saturation.hpp"
#include "plateforme/moniteurs.hpp"
#include "plateforme/x11/connexion_x11.hpp"
#include "plateforme/x11/ressources_x11.hpp"

namespace pixomare::x11 {
namespace {

// X has one resolution for the whole screen: Xft.dpi, read anew each time
// since a settings daemon may change it while we run.
double echelle_ecran(Display* d, Window racine) {
    auto p = lire_propriete(d, racine, XA_RESOURCE_MANAGER, XA_STRING);
    // A missing resource database, or one that is not 8-bit text, gives a scale of 1.0.
    if (!p || p->format != 8) return 1.0;
    return echelle_depuis_ressources({reinterpret_cast<const char*>(p->donnees.get()), p->nombre});
}

std::string nom_atome(Display* d, Atom a) {
    // Both `None` and a null name from `XGetAtomName` give an empty string.
    if (a == None) return {};
    DonneesX<char> nom(XGetAtomName(d, a));
    return nom ? std::string(nom.get()) : std::string();
}

// The current desktop's work area as the window manager publishes it
// (x, y, width, height); none without one.
std::optional<std::array<int64_t, 4>> zone_de_travail(Display* d, Window racine) {
    // With `True`, the atom is only looked up and never created, so `None` means no client ever
    // published a work area.
    const Atom zones = XInternAtom(d, "_NET_WORKAREA", True);
    if (zones == None) return std::nullopt;
    auto p = lire_propriete(d, racine, zones, XA_CARDINAL);
    if (!p || p->format != 32 || p->nombre < 4) return std::nullopt;
    unsigned long bureau = 0;
    if (const Atom courant = XInternAtom(d, "_NET_CURRENT_DESKTOP", True); courant != None)
        if (auto c = lire_propriete(d, racine, courant, XA_CARDINAL); c && c->format == 32 && c->nombre >= 1)
            bureau = reinterpret_cast<const unsigned long*>(c->donnees.get())[0];
    // Each desktop takes four cardinals, so an index beyond the list falls back to desktop 0. For
    // example, 8 values describe 2 desktops, and index 5 becomes 0.
    if (bureau >= p->nombre / 4) bureau = 0;
    // Format 32 items come as longs; the values are 32-bit cardinals.
    const auto* v = reinterpret_cast<const unsigned long*>(p->donnees.get()) + 4 * bureau;
    // x and y go through `int32_t`, so a cardinal such as 0xffffffff reads as -1. Width and height
    // stay unsigned inside `int64_t`.
    return std::array<int64_t, 4>{static_cast<int32_t>(v[0] & 0xffffffffu), static_cast<int32_t>(v[1] & 0xffffffffu),
                                  static_cast<int64_t>(v[2] & 0xffffffffu), static_cast<int64_t>(v[3] & 0xffffffffu)};
}

// The monitor's part of the work area; nothing when they do not meet.
void poser_zone_de_travail(Moniteur& m, const std::array<int64_t, 4>& z) {
    // The intersection is computed in 64 bits, so sums like x + width cannot overflow. Example: a
    // 1920x1080 monitor at (1920,0) and a work area (0,32,3840,2128) give (1920,32) with a size of
    // 1920x1048.
    const int64_t x0 = std::max<int64_t>(m.x, z[0]), y0 = std::max<int64_t>(m.y, z[1]);
    const int64_t x1 = std::min<int64_t>(int64_t{m.x} + m.largeur, z[0] + z[2]);
    const int64_t y1 = std::min<int64_t>(int64_t{m.y} + m.hauteur, z[1] + z[3]);
    // A disjoint or empty overlap leaves the monitor's work-area fields as they were.
    if (x1 <= x0 || y1 <= y0) return;
    m.travail_x = sature<int32_t>(x0);
    m.travail_y = sature<int32_t>(y0);
    m.travail_largeur = sature<uint32_t>(x1 - x0);
    m.travail_hauteur = sature<uint32_t>(y1 - y0);
}

// Holds only the shared connection, so no X state is cached between calls.
class MoniteursX11 final : public Moniteurs {
public:
    explicit MoniteursX11(std::shared_ptr<Connexion> c) : m_connexion(std::move(c)) {}

    Resultat<std::vector<Moniteur>> moniteurs() override {
        return m_connexion->avec([](Display* d, PiegeErreurs& piege) -> Resultat<std::vector<Moniteur>> {
            const Window racine = DefaultRootWindow(d);
            const double echelle = echelle_ecran(d, racine);
            std::vector<Moniteur> liste;
            int evenement = 0, erreur = 0, majeur = 0, mineur = 0;
            // `XRRGetMonitors` exists only from RandR 1.5 on. A missing extension or an older
            // version goes straight to the single-screen fallback.
            if (XRRQueryExtension(d, &evenement, &erreur) && XRRQueryVersion(d, &majeur, &mineur) &&
                (majeur > 1 || (majeur == 1 && mineur >= 5))) {
                int n = 0;
                // `True` asks for active monitors only.
                XRRMonitorInfo* infos = XRRGetMonitors(d, racine, True, &n);
                for (int i = 0; i < n; ++i) {
                    const auto& m = infos[i];
                    liste.push_back({nom_atome(d, m.name), m.x, m.y, sature<uint32_t>(m.width),
                                     sature<uint32_t>(m.height), echelle, m.primary != 0});
                }
                if (infos) XRRFreeMonitors(infos);
            }
            // Also taken when RandR 1.5 reports no monitors at all.
            if (liste.empty()) {
                // No RandR 1.5: the screen is one monitor.
                Window r;
                int x, y;
                unsigned l, h, bord, profondeur;
                if (!XGetGeometry(d, racine, &r, &x, &y, &l, &h, &bord, &profondeur))
                    return Erreur("géométrie de l'écran X illisible");
                // The fallback monitor sits at the origin and is marked primary.
                liste.push_back({"écran", 0, 0, l, h, echelle, true});
            }
            // Without a published work area, the monitors keep their default work-area fields.
            if (const auto travail = zone_de_travail(d, racine))
                for (auto& m : liste) poser_zone_de_travail(m, *travail);
            // Synchronising after every request means a deferred X error replaces the list instead
            // of being lost.
            if (auto e = piege.synchroniser()) return Erreur(*e);
            return liste;
        });
    }

    Resultat<PointEcran> position_curseur() override {
        // Reuses `etat_pointeur`'s query and drops its modifier flag.
        const EtatPointeur e = PIX_ESSAYER(etat_pointeur());
        return e.position;
    }

    Resultat<void> deplacer_curseur(int32_t x, int32_t y) override {
        return m_connexion->avec([x, y](Display* d, PiegeErreurs& piege) -> Resultat<void> {
            // With source window `None`, the pointer moves to absolute root coordinates whatever
            // its current position.
            XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
            if (auto e = piege.synchroniser()) return Erreur("XWarpPointer : " + *e);
            return {};
        });
    }

    Resultat<EtatPointeur> etat_pointeur() override {
        return m_connexion->avec([](Display* d, PiegeErreurs& piege) -> Resultat<EtatPointeur> {
            Window racine, enfant;
            int rx = 0, ry = 0, fx = 0, fy = 0;
            unsigned masque = 0;
            // `XQueryPointer` returns False when the pointer is on another screen; rx and ry are
            // relative to this root.
            const Bool ici = XQueryPointer(d, DefaultRootWindow(d), &racine, &enfant, &rx, &ry, &fx, &fy, &masque);
            if (auto e = piege.synchroniser()) return Erreur(*e);
            if (!ici) return Erreur("le pointeur est sur un autre écran X");
            // Caps Lock and Num Lock (Lock, Mod2) change nothing for a wheel.
            const bool modificateur = (masque & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask | Mod5Mask)) != 0;
            return EtatPointeur{{static_cast<double>(rx), static_cast<double>(ry)}, modificateur};
        });
    }

    Resultat<void> tourner_molette(AxeMolette axe, int32_t quantite) override {
        // A zero amount returns before any X request is made.
        if (quantite == 0) return {};
        return m_connexion->avec([axe, quantite](Display* d, PiegeErreurs& piege) -> Resultat<void> {
            int evenement = 0, erreur = 0, majeur = 0, mineur = 0;
            if (!XTestQueryExtension(d, &evenement, &erreur, &majeur, &mineur))
                return Erreur("l'extension XTest manque au serveur X");
            // X knows the wheel as buttons: 4 up, 5 down, 6 left, 7 right,
            // one click a notch.
            const bool positif = quantite > 0;
            // Example: a vertical amount of -240 selects button 5 (down), and a positive
            // horizontal amount selects button 7 (right).
            const unsigned bouton = axe == AxeMolette::vertical ? (positif ? 4 : 5) : (positif ? 7 : 6);
            // Amounts count 120 per notch, so 360 gives 3 clicks. -60 gives 0, which is raised to
            // 1, so any nonzero amount clicks at least once.
            const int crans = std::max(1, std::abs(quantite / 120));
            for (int i = 0; i < crans; ++i) {
                // Each notch is a press followed by a release, both sent with no delay
                // (`CurrentTime`).
                XTestFakeButtonEvent(d, bouton, True, CurrentTime);
                XTestFakeButtonEvent(d, bouton, False, CurrentTime);
            }
            if (auto e = piege.synchroniser()) return Erreur("XTestFakeButtonEvent : " + *e);
            return {};
        });
    }

private:
    std::shared_ptr<Connexion> m_connexion;
};

}  // namespace

std::unique_ptr<Moniteurs> creer_moniteurs(std::shared_ptr<Connexion> connexion) {
    return std::make_unique<MoniteursX11>(std::move(connexion));
}

}  // namespace pixomare::x11
