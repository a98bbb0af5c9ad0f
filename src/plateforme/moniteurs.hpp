#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commun/resultat.hpp"

namespace pixomare {

// One monitor of the desktop, in physical pixels. Positions may be negative
// on platforms whose desktop origin is the primary monitor's corner.
struct Moniteur {
    std::string nom;
    int32_t x = 0, y = 0;
    uint32_t largeur = 0, hauteur = 0;
    double echelle = 1.0;
    bool principal = false;
    // The monitor less the bars docked on it; empty when the desktop does
    // not say, and callers then take the whole monitor.
    int32_t travail_x = 0, travail_y = 0;
    uint32_t travail_largeur = 0, travail_hauteur = 0;
};

// Physical desktop pixels; a platform may report fractions (or garbage),
// which callers convert with the saturating helpers.
struct PointEcran {
    double x = 0, y = 0;
};

// The pointer, and whether a key that changes what the wheel does (Shift,
// Ctrl, Alt, Super) is held.
struct EtatPointeur {
    PointEcran position;
    bool modificateur = false;
};

enum class AxeMolette { vertical, horizontal };

// What the desktop says about its monitors and the pointer. Safe from any
// thread; every call blocks on the display server.
class Moniteurs {
public:
    virtual ~Moniteurs() = default;
    // In the system's order; may be empty.
    virtual Resultat<std::vector<Moniteur>> moniteurs() = 0;
    virtual Resultat<PointEcran> position_curseur() = 0;
    // Moves the pointer to a desktop pixel.
    virtual Resultat<void> deplacer_curseur(int32_t, int32_t) { return Erreur("déplacement du pointeur indisponible"); }
    virtual Resultat<EtatPointeur> etat_pointeur() { return Erreur("état du pointeur indisponible"); }
    // Turns the wheel as the user would, for the window under the pointer:
    // `quantite` in 120ths of a notch, positive up (vertical) or right
    // (horizontal).
    virtual Resultat<void> tourner_molette(AxeMolette, int32_t) { return Erreur("molette indisponible"); }
};

}  // namespace pixomare
