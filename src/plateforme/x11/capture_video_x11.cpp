#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "commun/cause_systeme.hpp"
#include "commun/rappel_c.hpp"
#include "commun/saturation.hpp"
#include "plateforme/capture_video.hpp"
#include "plateforme/x11/x11.hpp"

namespace pixomare {
namespace {

using namespace x11;
using Horloge = std::chrono::steady_clock;

uint64_t ns_entre(Horloge::time_point a, Horloge::time_point b) {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count());
}

struct Rect {
    int64_t x = 0, y = 0, l = 0, h = 0;
    bool touche(const Rect& o) const { return x < o.x + o.l && o.x < x + l && y < o.y + o.h && o.y < y + h; }
};

// The monitor holding the point, else the nearest one.
Rect moniteur_au_point(const std::vector<Rect>& moniteurs, int64_t px, int64_t py) {
    Rect meilleur;
    int64_t distance_min = INT64_MAX;
    for (const auto& m : moniteurs) {
        const int64_t dx = px < m.x ? m.x - px : (px >= m.x + m.l ? px - (m.x + m.l - 1) : 0);
        const int64_t dy = py < m.y ? m.y - py : (py >= m.y + m.h ? py - (m.y + m.h - 1) : 0);
        const int64_t d = dx * dx + dy * dy;
        if (d < distance_min) {
            distance_min = d;
            meilleur = m;
        }
    }
    return meilleur;
}

std::vector<Rect> lister_moniteurs(Display* d) {
    std::vector<Rect> liste;
    int n = 0;
    if (XRRMonitorInfo* infos = XRRGetMonitors(d, DefaultRootWindow(d), True, &n)) {
        for (int i = 0; i < n; ++i) liste.push_back({infos[i].x, infos[i].y, infos[i].width, infos[i].height});
        XRRFreeMonitors(infos);
    }
    if (liste.empty()) liste.push_back({0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))});
    return liste;
}

// Premultiplied ARGB over BGRX.
void dessiner_curseur(TrameBgra& trame, const XFixesCursorImage& c, int64_t gauche, int64_t haut) {
    for (int64_t j = 0; j < c.height; ++j) {
        const int64_t y = haut + j;
        if (y < 0 || y >= trame.hauteur) continue;
        for (int64_t i = 0; i < c.width; ++i) {
            const int64_t x = gauche + i;
            if (x < 0 || x >= trame.largeur) continue;
            const auto p = static_cast<uint32_t>(c.pixels[j * c.width + i]);
            const uint32_t a = p >> 24;
            if (a == 0) continue;
            uint8_t* d = &trame.pixels[static_cast<size_t>((y * trame.largeur + x) * 4)];
            const uint32_t src[3] = {p & 0xff, (p >> 8) & 0xff, (p >> 16) & 0xff};
            for (int k = 0; k < 3; ++k)
                d[k] = static_cast<uint8_t>(std::min<uint32_t>(255, src[k] + d[k] * (255 - a) / 255));
        }
    }
}

struct LibererCurseur {
    void operator()(XFixesCursorImage* c) const { XFree(c); }
};

class CaptureX11 : public CaptureVideo {
public:
    CaptureX11(Affichage affichage, SegmentImage segment, ReglagesCaptureVideo reglages, Rect moniteur, int base_damage,
               std::shared_ptr<RecepteurCapture> recepteur)
        : m_affichage(std::move(affichage)),
          m_segment(std::move(segment)),
          m_reglages(reglages),
          m_moniteur(moniteur),
          m_base_damage(base_damage),
          m_recepteur(std::move(recepteur)) {
        m_fil = std::thread([this] {
            // Nothing may leave the thread: a throw ends the capture as lost.
            try {
                boucle();
            } catch (...) {
                sans_exception([&] { m_recepteur->perdue(texte_interruption(std::current_exception())); });
            }
        });
    }
    ~CaptureX11() override { arreter(); }

    void arreter() override {
        m_arret = true;
        if (m_fil.joinable()) m_fil.join();
    }
    MesuresCapture mesures() const override {
        std::lock_guard g(m_mutex_mesures);
        return m_mesures;
    }

private:
    void boucle();
    // The zone changed since the last look (damage in it, or the pointer).
    bool zone_changee(Display* d, Damage damage, XserverRegion region, const Rect& zone);

    Affichage m_affichage;
    SegmentImage m_segment;
    ReglagesCaptureVideo m_reglages;
    Rect m_moniteur;
    int m_base_damage;
    std::shared_ptr<RecepteurCapture> m_recepteur;
    std::atomic<bool> m_arret{false};
    std::unique_ptr<XFixesCursorImage, LibererCurseur> m_curseur;
    mutable std::mutex m_mutex_mesures;
    MesuresCapture m_mesures;
    std::thread m_fil;
};

bool CaptureX11::zone_changee(Display* d, Damage damage, XserverRegion region, const Rect& zone) {
    bool endommagee = false;
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == m_base_damage + XDamageNotify) endommagee = true;
    }
    bool change = false;
    if (endommagee) {
        // Takes the damage out (re-arming the notice) and looks where it was.
        XDamageSubtract(d, damage, None, region);
        int n = 0;
        if (XRectangle* rects = XFixesFetchRegion(d, region, &n)) {
            for (int i = 0; i < n && !change; ++i)
                change = zone.touche({rects[i].x, rects[i].y, rects[i].width, rects[i].height});
            XFree(rects);
        }
    }
    if (m_reglages.curseur) {
        std::unique_ptr<XFixesCursorImage, LibererCurseur> c(XFixesGetCursorImage(d));
        const auto rect = [](const XFixesCursorImage* i) {
            return Rect{int64_t{i->x} - i->xhot, int64_t{i->y} - i->yhot, i->width, i->height};
        };
        if (c) {
            const bool bouge = !m_curseur || m_curseur->x != c->x || m_curseur->y != c->y ||
                               m_curseur->cursor_serial != c->cursor_serial;
            if (bouge && (zone.touche(rect(c.get())) || (m_curseur && zone.touche(rect(m_curseur.get())))))
                change = true;
            m_curseur = std::move(c);
        }
    }
    return change;
}

void CaptureX11::boucle() {
    Display* d = m_affichage.get();
    PiegeErreurs piege(d);
    const Window racine = DefaultRootWindow(d);
    const Rect zone{m_moniteur.x + m_reglages.x, m_moniteur.y + m_reglages.y, m_reglages.largeur, m_reglages.hauteur};
    const auto largeur_ecran = sature<uint32_t>(m_moniteur.l), hauteur_ecran = sature<uint32_t>(m_moniteur.h);
    const bool dedans = int64_t{m_reglages.x} + m_reglages.largeur <= m_moniteur.l &&
                        int64_t{m_reglages.y} + m_reglages.hauteur <= m_moniteur.h;

    const Damage damage = XDamageCreate(d, racine, XDamageReportNonEmpty);
    const XserverRegion region = XFixesCreateRegion(d, nullptr, 0);
    // The server reports the whole window damaged at creation; the first
    // grab below covers it. Its notices are dropped before the damage is
    // taken out, never after: a notice of a paint that lands after the
    // subtraction is the only one the server sends until the next
    // subtraction, and dropping it froze the recording on its first image.
    XSync(d, False);
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
    }
    XDamageSubtract(d, damage, None, None);
    // Keeps as many buffers as can be in flight (the encoder's queue of 8,
    // the frame it encodes and the one whose conversion it keeps, the latest
    // image, the one being filled): a buffer freed and made again costs
    // its page faults and zeroing at every frame once the queue fills.
    auto reserve = ReserveTrames::creer(m_reglages.largeur, m_reglages.hauteur, 12);
    XImage* image = m_segment.image();
    const size_t ligne = size_t{4} * m_reglages.largeur;

    bool premiere = true;
    auto echeance = Horloge::now();
    while (!m_arret) {
        std::this_thread::sleep_until(echeance);
        echeance += m_reglages.intervalle_min;
        // After a long stall, start the rhythm again rather than burst.
        if (echeance < Horloge::now()) echeance = Horloge::now() + m_reglages.intervalle_min;
        if (m_arret) break;
        if (!zone_changee(d, damage, region, zone) && !premiere) continue;
        premiere = false;

        ImageCapturee capture{largeur_ecran, hauteur_ecran, nullptr};
        if (dedans) {
            const auto debut = Horloge::now();
            if (!XShmGetImage(d, racine, image, static_cast<int>(zone.x), static_cast<int>(zone.y), AllPlanes)) {
                m_recepteur->perdue("copie de l'écran X refusée" +
                                    (piege.synchroniser() ? " (" + *piege.synchroniser() + ")" : std::string()));
                break;
            }
            const auto copiee = Horloge::now();
            auto trame = reserve->prendre();
            for (uint32_t j = 0; j < m_reglages.hauteur; ++j)
                std::memcpy(&trame->pixels[j * ligne],
                            image->data + static_cast<size_t>(j) * static_cast<size_t>(image->bytes_per_line), ligne);
            if (m_reglages.curseur && m_curseur)
                dessiner_curseur(*trame, *m_curseur, int64_t{m_curseur->x} - m_curseur->xhot - zone.x,
                                 int64_t{m_curseur->y} - m_curseur->yhot - zone.y);
            capture.zone = std::move(trame);
            std::lock_guard g(m_mutex_mesures);
            ++m_mesures.images;
            m_mesures.copie_serveur_ns += ns_entre(debut, copiee);
            m_mesures.remplissage_ns += ns_entre(copiee, Horloge::now());
        }
        auto r = m_recepteur->recevoir(capture);
        if (!r || *r) break;
    }
    XFixesDestroyRegion(d, region);
    XDamageDestroy(d, damage);
}

class SourceX11 : public SourceCaptureVideo {
public:
    explicit SourceX11(std::string nom) : m_nom(std::move(nom)) {}

    Resultat<std::unique_ptr<CaptureVideo>> demarrer(const ReglagesCaptureVideo& r,
                                                     std::shared_ptr<RecepteurCapture> recepteur) override {
        if (r.largeur == 0 || r.hauteur == 0) return Erreur("zone vide");
        Affichage affichage(XOpenDisplay(m_nom.empty() ? nullptr : m_nom.c_str()));
        if (!affichage) return Erreur("serveur X injoignable");
        Display* d = affichage.get();
        int evenement = 0, erreur = 0, majeure = 0, mineure = 0;
        Bool pixmaps = False;
        if (!XShmQueryVersion(d, &majeure, &mineure, &pixmaps))
            return Erreur("mémoire partagée du serveur X (MIT-SHM) absente");
        if (!XFixesQueryExtension(d, &evenement, &erreur)) return Erreur("extension XFIXES absente");
        int base_damage = 0;
        if (!XDamageQueryExtension(d, &base_damage, &erreur)) return Erreur("extension DAMAGE absente");
        const int ecran = DefaultScreen(d);
        const int profondeur = DefaultDepth(d, ecran);
        if (profondeur != 24 && profondeur != 32)
            return Erreur("profondeur d'écran " + std::to_string(profondeur) + " non prise en charge");
        const Rect moniteur = moniteur_au_point(lister_moniteurs(d), int64_t{r.x_ecran} + 1, int64_t{r.y_ecran} + 1);
        auto segment = SegmentImage::creer(d, DefaultVisual(d, ecran), profondeur, r.largeur, r.hauteur);
        if (!segment) return Erreur(segment.error());
        if (segment->image()->bits_per_pixel != 32) return Erreur("format de pixels de l'écran non pris en charge");
        try {
            return std::unique_ptr<CaptureVideo>(std::make_unique<CaptureX11>(
                std::move(affichage), std::move(*segment), r, moniteur, base_damage, std::move(recepteur)));
        } catch (const std::system_error& e) {
            return Echec("Fil de capture", cause_systeme(e.code()));
        }
    }

private:
    std::string m_nom;
};

}  // namespace

std::unique_ptr<SourceCaptureVideo> creer_source_capture_x11(std::string affichage) {
    return std::make_unique<SourceX11>(std::move(affichage));
}

}  // namespace pixomare
