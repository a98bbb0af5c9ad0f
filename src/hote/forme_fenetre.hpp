#pragma once

#include <vector>

namespace pixomare {

struct FenetreWeb;

// One run of rows of an outline: from x, largeur pixels wide.
struct BandeForme {
    int x = 0, y = 0, largeur = 0, hauteur = 0;
};

// The pixels whose centre lies inside a rectangle of that size with corners
// of that radius (at most half the shorter side), as horizontal bands.
std::vector<BandeForme> bandes_arrondies(int largeur, int hauteur, double rayon);

// Gives the window its rounded outline for its current size: no click lands
// outside it, and an opaque window shows nothing outside it. Main thread.
void appliquer_forme(FenetreWeb& f, int largeur, int hauteur);

}  // namespace pixomare
