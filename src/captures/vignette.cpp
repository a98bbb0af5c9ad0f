/*
 * Shrinks an image to a thumbnail by box averaging. taille_vignette picks the output size, and
 * plages maps each output column and row to a range of source pixels. reduire_vignette then sums
 * the RGBA channels over each range, one output row at a time, in a 64-bit buffer before dividing
 * with rounding.
 */
#include "captures/vignette.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "commun/saturation.hpp"

namespace pixomare {
namespace {

struct Plage {
    // A half-open range: debut is included and fin is excluded, and plages never leaves one empty.
    uint32_t debut, fin;
};

// The source pixels covered by each thumbnail pixel along one side. The
// products and sums stay in single precision so that every thumbnail
// covers exactly the same source pixels wherever it is computed.
std::vector<Plage> plages(uint32_t source, uint32_t cible) {
    std::vector<Plage> p(cible);
    // Example: source 1000, cible 360 gives a rapport of about 2.778. Index 0 covers pixels 0 to
    // 2, since f = ceil(2.778) = 3. Index 1 starts at 2.778, so d = 3 and f = ceil(5.556) = 6,
    // covering pixels 3 to 5. Consecutive ranges thus meet without overlap.
    const float rapport = static_cast<float>(source) / static_cast<float>(cible);
    for (uint32_t i = 0; i < cible; ++i) {
        const float debut = static_cast<float>(i) * rapport;
        // d is clamped to the last pixel and f to the side, so no range runs past the image.
        const uint32_t d = std::min(sature_tronque<uint32_t>(std::ceil(static_cast<double>(debut))), source - 1);
        const uint32_t f =
            std::min(std::max(sature_tronque<uint32_t>(std::ceil(static_cast<double>(debut + rapport))), d), source);
        // Float rounding on huge sides could leave a range empty.
        p[i] = {d, std::max(f, d + 1)};
    }
    return p;
}

}  // namespace

std::pair<uint32_t, uint32_t> taille_vignette(uint32_t largeur, uint32_t hauteur) {
    const uint32_t m = std::max(largeur, hauteur);
    if (m <= VIGNETTE_COTE) return {largeur, hauteur};
    const auto cote = [m](uint32_t s) {
        // Example: 1000x500 gives 360 and 500*360/1000 = 180. A 10000x10 strip gives 0.36 for its
        // height, raised to 1.
        return std::max<uint32_t>(1, sature_arrondi<uint32_t>(static_cast<double>(s) * VIGNETTE_COTE / m));
    };
    return {cote(largeur), cote(hauteur)};
}

Resultat<ImageRgba> reduire_vignette(const ImageRgba& image) {
    if (image.largeur == 0 || image.hauteur == 0 || image.pixels.size() != image.octets())
        return Erreur("image incohérente");
    const auto [l, h] = taille_vignette(image.largeur, image.hauteur);
    ImageRgba sortie;
    sortie.largeur = l;
    sortie.hauteur = h;
    std::vector<Plage> colonnes, lignes;
    std::vector<uint64_t> sommes;
    try {
        // Allocations that depend on the image size return an error instead of throwing.
        sortie.pixels.resize(sortie.octets());
        colonnes = plages(image.largeur, l);
        lignes = plages(image.hauteur, h);
        sommes.resize(4ull * l);
    } catch (const std::bad_alloc&) {
        return Erreur("mémoire insuffisante");
    }
    const uint64_t pas_source = 4ull * image.largeur;
    for (uint32_t y = 0; y < h; ++y) {
        std::fill(sommes.begin(), sommes.end(), 0);
        for (uint32_t sy = lignes[y].debut; sy < lignes[y].fin; ++sy) {
            // Because pas_source is 64-bit, sy * pas_source is computed in 64 bits and cannot wrap
            // on large images.
            const uint8_t* ligne = image.pixels.data() + sy * pas_source;
            for (uint32_t x = 0; x < l; ++x) {
                uint64_t* s = &sommes[4ull * x];
                for (uint32_t sx = colonnes[x].debut; sx < colonnes[x].fin; ++sx) {
                    const uint8_t* p = ligne + 4ull * sx;
                    s[0] += p[0], s[1] += p[1], s[2] += p[2], s[3] += p[3];
                }
            }
        }
        uint8_t* cible = sortie.pixels.data() + 4ull * l * y;
        for (uint32_t x = 0; x < l; ++x) {
            // n is the number of source pixels summed, and adding n/2 rounds to nearest. Example:
            // 100, 101 and 101 sum to 302 with n = 3, and (302 + 1) / 3 gives 101.
            const uint64_t n =
                static_cast<uint64_t>(colonnes[x].fin - colonnes[x].debut) * (lignes[y].fin - lignes[y].debut);
            for (int c = 0; c < 4; ++c)
                cible[4ull * x + c] = static_cast<uint8_t>(std::min<uint64_t>((sommes[4ull * x + c] + n / 2) / n, 255));
        }
    }
    return sortie;
}

}  // namespace pixomare
