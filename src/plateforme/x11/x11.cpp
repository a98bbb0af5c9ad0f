#include "plateforme/x11/x11.hpp"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace pixomare::x11 {
namespace {

thread_local PiegeErreurs* t_piege = nullptr;
// The handler found in place when ours was installed; errors of displays
// that no trap of the current thread watches go to it.
std::atomic<XErrorHandler> g_precedent{nullptr};
std::mutex g_installation;

std::string texte_erreur(Display* d, const XErrorEvent& e) {
    char message[256] = {};
    XGetErrorText(d, e.error_code, message, sizeof message);
    return std::string(message) + " (requête " + std::to_string(e.request_code) + "." + std::to_string(e.minor_code) +
           ")";
}

}  // namespace

int gestionnaire_erreurs(Display* d, XErrorEvent* e) {
    for (PiegeErreurs* p = t_piege; p; p = p->m_englobant) {
        if (p->m_affichage != d) continue;
        if (!p->m_erreur) {
            p->m_erreur = texte_erreur(d, *e);
            p->m_code = e->error_code;
        }
        return 0;
    }
    if (auto precedent = g_precedent.load()) return precedent(d, e);
    return 0;
}

PiegeErreurs::PiegeErreurs(Display* affichage) : m_affichage(affichage), m_englobant(t_piege) {
    {
        // GTK swaps the process handler around its own traps; put ours back
        // when it is not in place, keeping whatever replaced it as the next.
        std::lock_guard g(g_installation);
        const XErrorHandler avant = XSetErrorHandler(gestionnaire_erreurs);
        if (avant != gestionnaire_erreurs) g_precedent = avant;
    }
    t_piege = this;
}

PiegeErreurs::~PiegeErreurs() {
    // Errors of requests sent in this scope must arrive while it still
    // catches them.
    XSync(m_affichage, False);
    t_piege = m_englobant;
}

std::optional<std::string> PiegeErreurs::synchroniser() {
    XSync(m_affichage, False);
    return m_erreur;
}

Resultat<SegmentImage> SegmentImage::creer(Display* affichage, Visual* visuel, int profondeur, unsigned largeur,
                                           unsigned hauteur) {
    SegmentImage s;
    s.m_affichage = affichage;
    s.m_visuel = visuel;
    s.m_profondeur = profondeur;
    s.m_info = std::make_unique<XShmSegmentInfo>();
    auto& info = *s.m_info;
    info.shmid = -1;
    info.shmaddr = reinterpret_cast<char*>(-1);
    s.m_image = XShmCreateImage(affichage, visuel, static_cast<unsigned>(profondeur), ZPixmap, nullptr, &info, largeur,
                                hauteur);
    if (!s.m_image) return Erreur("XShmCreateImage a échoué");
    s.m_taille = static_cast<size_t>(s.m_image->bytes_per_line) * hauteur;
    info.shmid = shmget(IPC_PRIVATE, s.m_taille, IPC_CREAT | 0600);
    if (info.shmid < 0) return Erreur(std::string("shmget : ") + std::strerror(errno));
    info.shmaddr = static_cast<char*>(shmat(info.shmid, nullptr, 0));
    if (info.shmaddr == reinterpret_cast<char*>(-1)) return Erreur(std::string("shmat : ") + std::strerror(errno));
    s.m_image->data = info.shmaddr;
    info.readOnly = False;

    PiegeErreurs piege(affichage);
    const Status attache = XShmAttach(affichage, &info);
    if (auto e = piege.synchroniser(); e || !attache) return Erreur("XShmAttach : " + e.value_or("refusé"));
    s.m_attache = true;
    // Marked for removal now: the kernel frees it once both sides detach,
    // even if this process dies first.
    shmctl(info.shmid, IPC_RMID, nullptr);
    return s;
}

bool SegmentImage::cadrer(unsigned largeur, unsigned hauteur) {
    if (m_image && static_cast<unsigned>(m_image->width) == largeur &&
        static_cast<unsigned>(m_image->height) == hauteur)
        return true;
    XImage* image = XShmCreateImage(m_affichage, m_visuel, static_cast<unsigned>(m_profondeur), ZPixmap,
                                    m_info->shmaddr, m_info.get(), largeur, hauteur);
    if (!image) return false;
    if (static_cast<size_t>(image->bytes_per_line) * hauteur > m_taille) {
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    m_image->data = nullptr;
    XDestroyImage(m_image);
    m_image = image;
    return true;
}

SegmentImage::SegmentImage(SegmentImage&& a) noexcept
    : m_affichage(a.m_affichage),
      m_visuel(a.m_visuel),
      m_profondeur(a.m_profondeur),
      m_taille(a.m_taille),
      m_image(std::exchange(a.m_image, nullptr)),
      m_info(std::move(a.m_info)),
      m_attache(std::exchange(a.m_attache, false)) {}

SegmentImage::~SegmentImage() {
    if (!m_info) return;
    if (m_attache) {
        PiegeErreurs piege(m_affichage);
        XShmDetach(m_affichage, m_info.get());
        piege.synchroniser();
    }
    if (m_info->shmaddr != reinterpret_cast<char*>(-1)) shmdt(m_info->shmaddr);
    if (m_info->shmid >= 0 && !m_attache) shmctl(m_info->shmid, IPC_RMID, nullptr);
    if (m_image) {
        // The pixels are the segment's, not Xlib's.
        m_image->data = nullptr;
        XDestroyImage(m_image);
    }
}

}  // namespace pixomare::x11
