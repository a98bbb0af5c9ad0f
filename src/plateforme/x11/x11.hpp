#pragma once

// Owners of Xlib handles and the scoped error trap. Only files of this
// folder include it.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "commun/resultat.hpp"

namespace pixomare::x11 {

struct FermerAffichage {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using Affichage = std::unique_ptr<Display, FermerAffichage>;

// An XImage whose pixel memory Xlib owns (XGetImage).
struct DetruireImage {
    void operator()(XImage* i) const { XDestroyImage(i); }
};
using ImageX = std::unique_ptr<XImage, DetruireImage>;

// Memory returned by XGetWindowProperty and friends.
struct LibererX {
    void operator()(void* p) const {
        if (p) XFree(p);
    }
};
template <class T>
using DonneesX = std::unique_ptr<T, LibererX>;

// Catches the protocol errors of one display while it lives, instead of
// Xlib's default handler (which ends the process). The process handler is
// shared: errors of other displays go on to the handler that was there
// before ours (GTK's, for its own connection). Use one trap per scope of
// requests on a display that only the trapping thread uses meanwhile;
// traps nest.
class PiegeErreurs {
public:
    explicit PiegeErreurs(Display* affichage);
    ~PiegeErreurs();
    PiegeErreurs(const PiegeErreurs&) = delete;
    PiegeErreurs& operator=(const PiegeErreurs&) = delete;

    // Waits for the server to handle every request sent so far; the text of
    // the first error caught since the trap was set, if any.
    std::optional<std::string> synchroniser();
    // The protocol code of that first error (BadAccess ...), 0 for none.
    // Meaningful after synchroniser().
    unsigned char code() const { return m_code; }

private:
    friend int gestionnaire_erreurs(Display*, XErrorEvent*);
    Display* m_affichage;
    PiegeErreurs* m_englobant;
    std::optional<std::string> m_erreur;
    unsigned char m_code = 0;
};

// A shared-memory segment attached to the server for Z-format images of
// the given visual, up to the size it was made for; detached and freed on
// destruction.
class SegmentImage {
public:
    static Resultat<SegmentImage> creer(Display* affichage, Visual* visuel, int profondeur, unsigned largeur,
                                        unsigned hauteur);
    SegmentImage(SegmentImage&& autre) noexcept;
    SegmentImage& operator=(SegmentImage&&) = delete;
    SegmentImage(const SegmentImage&) = delete;
    ~SegmentImage();

    XImage* image() const { return m_image; }
    // Frames the image for a zone of that size; false when the segment is
    // too small for it (the image is then unchanged).
    bool cadrer(unsigned largeur, unsigned hauteur);

private:
    SegmentImage() = default;
    Display* m_affichage = nullptr;
    Visual* m_visuel = nullptr;
    int m_profondeur = 0;
    size_t m_taille = 0;
    XImage* m_image = nullptr;
    // Xlib keeps a pointer to it in the image: its address must not move.
    std::unique_ptr<XShmSegmentInfo> m_info;
    bool m_attache = false;
};

}  // namespace pixomare::x11
