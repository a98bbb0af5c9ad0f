#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commun/image.hpp"
#include "commun/resultat.hpp"
#include "plateforme/moniteurs.hpp"

namespace pixomare {

// A rectangle of the desktop, physical pixels.
struct ZoneEcran {
    int32_t x = 0, y = 0;
    uint32_t largeur = 0, hauteur = 0;
};

// What can be read of a desktop window; a part that cannot be read is empty.
struct DescriptionFenetre {
    std::string titre;
    // The application's name as the desktop knows it (window class, else
    // the owning process's name).
    std::string application;
    // The window belongs to this very process.
    bool du_programme = false;
};

// What the window manager tells of a top-level window.
enum class GenreFenetre { normale, outil, dock, bureau, autre };

struct FenetreBureau {
    uint64_t id = 0;
    std::string titre;
    // The outer frame (the window manager's decorations included),
    // desktop physical pixels; may lie partly off every monitor.
    int32_t x = 0, y = 0;
    uint32_t largeur = 0, hauteur = 0;
    bool visible = true;
    bool minimisee = false;
    // On a virtual desktop other than the current one.
    bool autre_bureau = false;
    bool du_programme = false;
    GenreFenetre genre = GenreFenetre::normale;
};

// The screen-copy service: pixels and desktop windows. Safe from any
// thread; every call blocks on the display server.
class Ecran {
public:
    virtual ~Ecran() = default;
    // RGBA copy of the zone, alpha 255, rows top to bottom.
    virtual Resultat<ImageRgba> copier(const ZoneEcran& zone) = 0;
    // The window with the keyboard focus as the desktop reports it; 0 for none.
    virtual uint64_t fenetre_premier_plan() = 0;
    // A window that does not exist gives empty texts.
    virtual DescriptionFenetre decrire_fenetre(uint64_t fenetre) = 0;
    // The top-level windows, front-most first; a desktop that cannot be
    // listed gives an empty list.
    virtual std::vector<FenetreBureau> lister_fenetres() { return {}; }
    // Asks the window manager to raise and focus the window, if it still
    // exists; nothing is reported.
    virtual void activer_fenetre(uint64_t) {}
};

// Both services over one connection to the X server named by `affichage`
// ("" for $DISPLAY). The connection opens at the first call, so building
// them never fails.
struct ServicesEcran {
    std::unique_ptr<Moniteurs> moniteurs;
    std::unique_ptr<Ecran> ecran;
};
ServicesEcran creer_services_ecran_x11(std::string_view affichage = "");

}  // namespace pixomare
