#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commun/image.hpp"
#include "commun/resultat.hpp"
#include "plateforme/ecran.hpp"

namespace pixomare {

// What a page window is built with. Sizes are logical pixels, positions
// physical pixels, as the callers compute them.
struct OptionsFenetre {
    std::string label;
    // Page path with optional fragment: "index.html#galerie".
    std::string page;
    std::string titre = "Pixomare";
    double largeur = 800;
    double hauteur = 600;
    std::optional<std::pair<int32_t, int32_t>> position;
    bool visible = true;
    bool transparente = false;
    bool decoree = true;
    bool au_dessus = false;
    bool focalisable = true;
    bool dans_barre_taches = true;
    bool redimensionnable = true;
    bool ombre = true;
    // Kept out of screen captures where the platform can; on X11 the capture
    // code unmaps or skips these windows itself.
    bool exclue_des_captures = false;
    std::optional<double> largeur_min, hauteur_min;
    // While shown, every key of the session goes to this window, whatever
    // window the window manager focuses; released when it hides or goes.
    bool clavier_exclusif = false;
    // A transparent window whose page draws a rounded rectangle filling it,
    // with corners of this radius (logical pixels): outside that outline
    // the window catches no click and, where nothing composes windows,
    // shows nothing either, the page then painting itself opaque.
    std::optional<double> arrondi;
};

enum class EvenementFenetre { deplacee, redimensionnee, detruite, focus, fermeture_demandee };

struct GeometrieFenetre {
    int32_t x = 0, y = 0;               // physical pixels
    uint32_t largeur = 0, hauteur = 0;  // physical pixels
    double echelle = 1.0;
};

// The page windows, by label. Every member runs on the main thread only;
// other threads go through Runtime::sur_main.
class Fenetres {
public:
    virtual ~Fenetres() = default;
    virtual Resultat<void> creer(const OptionsFenetre& options) = 0;
    virtual bool existe(std::string_view label) const = 0;
    // Every open window's label.
    virtual std::vector<std::string> labels() const = 0;
    // Whether the window is shown; an error for an unknown label.
    virtual Resultat<bool> visible(std::string_view label) const = 0;
    virtual Resultat<void> montrer(std::string_view label) = 0;
    // Shows without taking the focus.
    virtual Resultat<void> montrer_sans_focus(std::string_view label) = 0;
    virtual Resultat<void> cacher(std::string_view label) = 0;
    virtual Resultat<void> focaliser(std::string_view label) = 0;
    // Asks the window to close (its page may still run unload handlers).
    virtual Resultat<void> fermer(std::string_view label) = 0;
    virtual Resultat<void> detruire(std::string_view label) = 0;
    virtual Resultat<void> placer(std::string_view label, int32_t x, int32_t y) = 0;
    virtual Resultat<void> redimensionner(std::string_view label, double largeur, double hauteur) = 0;
    virtual Resultat<GeometrieFenetre> geometrie(std::string_view label) const = 0;
    // Changes the page's URL fragment without reloading it.
    virtual Resultat<void> changer_fragment(std::string_view label, std::string_view fragment) = 0;
    virtual Resultat<void> mettre_au_dessus(std::string_view label, bool au_dessus) = 0;
    // Keeps the window out of the taskbar, the pager and the window switcher.
    virtual Resultat<void> marquer_outil(std::string_view label) = 0;
    // From now until it is destroyed, the window never takes the focus
    // (used right before closing companion windows).
    virtual Resultat<void> refuser_focus(std::string_view label) = 0;
    // Physical pixels per logical pixel of the windows built from now on.
    virtual double echelle() const = 0;
    // Cuts a hole over `trou` (desktop physical pixels): what lies beneath
    // shows through it and takes the pointer there. None fills it again.
    virtual Resultat<void> percer(std::string_view, std::optional<ZoneEcran>) {
        return Erreur("Fenêtre impossible à percer sur cette plateforme.");
    }
    // One handler per label; replaced by a later call, dropped with the window.
    virtual void surveiller(std::string_view label, std::function<void(EvenementFenetre)> gestionnaire) = 0;
};

}  // namespace pixomare
