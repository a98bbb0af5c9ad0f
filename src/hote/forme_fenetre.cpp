#include "hote/forme_fenetre.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "hote/fenetre_web.hpp"

namespace pixomare {
namespace {

// Columns cut at the start of a row whose centre is `dy` above or below the
// corner circles' centres (dy <= 0: a straight part of the sides).
int retrait(double rayon, double dy) {
    if (dy <= 0) return 0;
    const double bord = rayon - std::sqrt(std::max(0.0, rayon * rayon - dy * dy));
    return static_cast<int>(std::ceil(bord - 0.5));
}

}  // namespace

std::vector<BandeForme> bandes_arrondies(int largeur, int hauteur, double rayon) {
    std::vector<BandeForme> bandes;
    if (largeur <= 0 || hauteur <= 0) return bandes;
    const double r = std::isfinite(rayon) ? std::clamp(rayon, 0.0, std::min(largeur, hauteur) / 2.0) : 0.0;
    for (int y = 0; y < hauteur; ++y) {
        const double centre = y + 0.5;
        const double dy = std::max(r - centre, centre - (hauteur - r));
        const int x = std::min(retrait(r, dy), largeur / 2);
        const int l = largeur - 2 * x;
        if (l <= 0) continue;
        if (!bandes.empty() && bandes.back().x == x && bandes.back().y + bandes.back().hauteur == y) {
            ++bandes.back().hauteur;
            continue;
        }
        bandes.push_back({x, y, l, 1});
    }
    return bandes;
}

void appliquer_forme(FenetreWeb& f, int largeur, int hauteur) {
    if (!f.arrondi) return;
    cairo_region_t* region = cairo_region_create();
    for (const auto& b : bandes_arrondies(largeur, hauteur, *f.arrondi)) {
        const cairo_rectangle_int_t r{b.x, b.y, b.largeur, b.hauteur};
        cairo_region_union_rectangle(region, &r);
    }
    // Logical pixels: GDK scales the region to the window's device pixels.
    gtk_widget_input_shape_combine_region(GTK_WIDGET(f.fenetre), region);
    if (f.opaque) gtk_widget_shape_combine_region(GTK_WIDGET(f.fenetre), region);
    cairo_region_destroy(region);
}

}  // namespace pixomare
