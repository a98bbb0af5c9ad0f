#include "plateforme/tesseract/image_normalisee.hpp"

#include <algorithm>
#include <deque>

namespace pixomare {
namespace {

// A neighbourhood is 25 x 25 pixels: taller than the text of a screen, so
// it always holds some background next to a letter.
constexpr uint32_t RAYON = 12;
// Less contrast than this between the darkest and lightest pixel around is
// a flat area, or the seam of two close backgrounds: no text.
constexpr int CONTRASTE_MIN = 64;
// Strokes of screen text are thinner than 7 pixels: a 7 x 7 square of one
// shade is background, even next to a darker or lighter area that would
// otherwise turn its edge into a band of ink.
constexpr uint32_t RAYON_APLAT = 3;
constexpr int ECART_APLAT = 8;

// The minimum (or maximum) of each run of 2 * rayon + 1 values around each
// one along a line of `n` values `pas` apart, by a monotone queue.
template <class Meilleur>
void filtrer_ligne(const uint8_t* src, uint8_t* dst, uint32_t n, size_t pas, uint32_t rayon, Meilleur meilleur) {
    std::deque<uint32_t> file;
    uint32_t entree = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t fin = std::min<uint32_t>(n - 1, i + rayon);
        for (; entree <= fin; ++entree) {
            while (!file.empty() && !meilleur(src[file.back() * pas], src[entree * pas])) file.pop_back();
            file.push_back(entree);
        }
        while (file.front() + rayon < i) file.pop_front();
        dst[i * pas] = src[file.front() * pas];
    }
}

template <class Meilleur>
std::vector<uint8_t> filtrer(const std::vector<uint8_t>& src, uint32_t l, uint32_t h, uint32_t rayon,
                             Meilleur meilleur) {
    std::vector<uint8_t> lignes(src.size()), sortie(src.size());
    for (uint32_t y = 0; y < h; ++y)
        filtrer_ligne(&src[static_cast<size_t>(y) * l], &lignes[static_cast<size_t>(y) * l], l, 1, rayon, meilleur);
    for (uint32_t x = 0; x < l; ++x) filtrer_ligne(&lignes[x], &sortie[x], h, l, rayon, meilleur);
    return sortie;
}

// The mean of each neighbourhood, clipped at the edges.
std::vector<uint8_t> moyenne(const std::vector<uint8_t>& src, uint32_t l, uint32_t h) {
    std::vector<uint32_t> integrale(static_cast<size_t>(l + 1) * (h + 1), 0);
    for (uint32_t y = 0; y < h; ++y) {
        uint32_t ligne = 0;
        for (uint32_t x = 0; x < l; ++x) {
            ligne += src[static_cast<size_t>(y) * l + x];
            integrale[static_cast<size_t>(y + 1) * (l + 1) + x + 1] =
                integrale[static_cast<size_t>(y) * (l + 1) + x + 1] + ligne;
        }
    }
    std::vector<uint8_t> sortie(src.size());
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t y0 = y > RAYON ? y - RAYON : 0, y1 = std::min(h, y + RAYON + 1);
        for (uint32_t x = 0; x < l; ++x) {
            const uint32_t x0 = x > RAYON ? x - RAYON : 0, x1 = std::min(l, x + RAYON + 1);
            const auto at = [&](uint32_t xx, uint32_t yy) { return integrale[static_cast<size_t>(yy) * (l + 1) + xx]; };
            // Unsigned wrap-around cancels out: the true sum fits.
            const uint32_t somme = at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
            sortie[static_cast<size_t>(y) * l + x] = static_cast<uint8_t>(somme / ((x1 - x0) * (y1 - y0)));
        }
    }
    return sortie;
}

}  // namespace

ImageGrise normaliser_pour_lecture(const ImageRgba& image) {
    const uint32_t l = image.largeur, h = image.hauteur;
    const size_t n = static_cast<size_t>(l) * h;
    std::vector<uint8_t> gris(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = &image.pixels[4 * i];
        gris[i] = static_cast<uint8_t>((54u * p[0] + 183u * p[1] + 19u * p[2]) >> 8);
    }
    const auto plus_sombre = [](uint8_t a, uint8_t b) { return a < b; };
    const auto plus_clair = [](uint8_t a, uint8_t b) { return a > b; };
    const auto bas = filtrer(gris, l, h, RAYON, plus_sombre);
    const auto haut = filtrer(gris, l, h, RAYON, plus_clair);
    // Flat around: the inside of a panel or a button, never a letter's stroke.
    const auto bas_proche = filtrer(gris, l, h, RAYON_APLAT, plus_sombre);
    const auto haut_proche = filtrer(gris, l, h, RAYON_APLAT, plus_clair);
    const auto moy = moyenne(gris, l, h);
    ImageGrise sortie{l, h, std::vector<uint8_t>(n, 255)};
    for (size_t i = 0; i < n; ++i) {
        const int lo = bas[i], hi = haut[i], m = moy[i], v = gris[i];
        const int ecart = hi - lo;
        if (ecart < CONTRASTE_MIN || haut_proche[i] - bas_proche[i] <= ECART_APLAT) continue;
        // The background is the side the mean leans to; the ink is the other.
        const bool encre_claire = m - lo < hi - m;
        sortie.pixels[i] = static_cast<uint8_t>(255 * (encre_claire ? hi - v : v - lo) / ecart);
    }
    return sortie;
}

}  // namespace pixomare
