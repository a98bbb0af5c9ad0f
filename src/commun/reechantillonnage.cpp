/*
 * Resamples an RGBA image in two separable passes. preparer_noyau computes, once per axis, the
 * Catmull-Rom taps and normalised weights for every output coordinate. redimensionner_catmull_rom
 * then applies the vertical weights to build one float row of source width, applies the horizontal
 * weights to that row, and rounds each channel to a byte.
 */
#include "commun/reechantillonnage.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "commun/saturation.hpp"

namespace pixomare {
namespace {

double catmull_rom(double x) {
    constexpr double a = -0.5;
    x = std::fabs(x);
    // With a = -0.5 the kernel gives weight 1 at x = 0 and 0 at x = 1 and x = 2; for instance, x =
    // 2 in the second branch gives (1.5 * 2 - 4) * 2 + 2 = 0.
    if (x <= 1.0) return ((a + 2.0) * x - (a + 3.0)) * x * x + 1.0;
    if (x < 2.0) return ((a * x - 5.0 * a) * x + 8.0 * a) * x - 4.0 * a;
    return 0.0;
}

// The source taps of one output coordinate and their normalised weights.
struct Noyau {
    std::vector<uint32_t> debut;  // first tap, per output coordinate
    std::vector<uint32_t> nombre;
    std::vector<float> poids;  // nombre[i] weights from i * largeur_max
    uint32_t largeur_max = 0;
};

Noyau preparer_noyau(uint32_t source, uint32_t cible) {
    Noyau n;
    // A rapport above 1 shrinks the image. For example, 1000 source pixels to 250 gives 4, so the
    // kernel is stretched fourfold with a support of 8 source pixels each side; when enlarging,
    // echelle stays 1.
    const double rapport = static_cast<double>(source) / cible;
    const double echelle = std::max(rapport, 1.0);
    const double support = 2.0 * echelle;
    // This is the fixed slot width per output coordinate: ceil(support) on each side plus the
    // centre, for example 17 when the support is 8.
    n.largeur_max = static_cast<uint32_t>(std::ceil(support)) * 2 + 1;
    n.debut.resize(cible);
    n.nombre.resize(cible);
    n.poids.assign(static_cast<size_t>(cible) * n.largeur_max, 0.0f);
    std::vector<double> brut(n.largeur_max);
    for (uint32_t i = 0; i < cible; ++i) {
        // Output pixel centres map onto source pixel centres: index i stands at i + 0.5, scaled,
        // minus 0.5. With rapport 4, i = 0 gives centre 1.5.
        const double centre = (i + 0.5) * rapport - 0.5;
        // Taps run from the first integer above centre - support up to floor(centre + support),
        // clipped to 0 and source - 1. Clipped taps are why the weights are later divided by
        // somme.
        const double bas = std::max(std::floor(centre - support) + 1.0, 0.0);
        const double haut = std::min(std::floor(centre + support), static_cast<double>(source) - 1.0);
        const auto premier = static_cast<uint32_t>(bas);
        uint32_t compte = haut >= bas ? static_cast<uint32_t>(haut - bas) + 1 : 0;
        compte = std::min(compte, n.largeur_max);
        double somme = 0.0;
        for (uint32_t k = 0; k < compte; ++k) {
            brut[k] = catmull_rom((premier + k - centre) / echelle);
            somme += brut[k];
        }
        if (compte == 0 || somme == 0.0) {
            // Only at the far edges of tiny sources: take the nearest pixel.
            n.debut[i] = static_cast<uint32_t>(std::clamp(std::lround(centre), 0L, static_cast<long>(source) - 1));
            n.nombre[i] = 1;
            n.poids[static_cast<size_t>(i) * n.largeur_max] = 1.0f;
            continue;
        }
        n.debut[i] = premier;
        n.nombre[i] = compte;
        for (uint32_t k = 0; k < compte; ++k)
            n.poids[static_cast<size_t>(i) * n.largeur_max + k] = static_cast<float>(brut[k] / somme);
    }
    return n;
}

uint8_t octet(float v) { return sature_arrondi<uint8_t>(v); }

}  // namespace

ImageRgba redimensionner_catmull_rom(const ImageRgba& source, uint32_t largeur, uint32_t hauteur) {
    ImageRgba sortie;
    if (source.largeur == 0 || source.hauteur == 0) return sortie;
    largeur = std::max(largeur, 1u);
    hauteur = std::max(hauteur, 1u);
    const Noyau nx = preparer_noyau(source.largeur, largeur);
    const Noyau ny = preparer_noyau(source.hauteur, hauteur);
    sortie.largeur = largeur;
    sortie.hauteur = hauteur;
    sortie.pixels.resize(sortie.octets());

    // Row by row, vertical taps first, so that no full-size intermediate exists.
    const size_t pas_source = 4ull * source.largeur;
    // Holds the vertically weighted sum of the current output row across the whole source width;
    // it is cleared for each row.
    std::vector<float> ligne(pas_source);
    for (uint32_t y = 0; y < hauteur; ++y) {
        std::fill(ligne.begin(), ligne.end(), 0.0f);
        const float* py = &ny.poids[static_cast<size_t>(y) * ny.largeur_max];
        for (uint32_t k = 0; k < ny.nombre[y]; ++k) {
            const uint8_t* s = &source.pixels[(ny.debut[y] + k) * pas_source];
            const float w = py[k];
            for (size_t c = 0; c < pas_source; ++c) ligne[c] += w * s[c];
        }
        uint8_t* d = &sortie.pixels[static_cast<size_t>(y) * 4 * largeur];
        for (uint32_t x = 0; x < largeur; ++x) {
            const float* px = &nx.poids[static_cast<size_t>(x) * nx.largeur_max];
            float r = 0, g = 0, b = 0, a = 0;
            for (uint32_t k = 0; k < nx.nombre[x]; ++k) {
                const float* s = &ligne[4ull * (nx.debut[x] + k)];
                r += px[k] * s[0];
                g += px[k] * s[1];
                b += px[k] * s[2];
                a += px[k] * s[3];
            }
            // The kernel's negative lobes can push sums below 0 or above 255; octet saturates and
            // rounds them.
            d[4 * x] = octet(r);
            d[4 * x + 1] = octet(g);
            d[4 * x + 2] = octet(b);
            d[4 * x + 3] = octet(a);
        }
    }
    return sortie;
}

}  // namespace pixomare
