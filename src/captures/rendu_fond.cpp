/*
 * Sets a captured image on a background canvas. The canvas is widened by a margin and filled with
 * a diagonal gradient between two hex colours. It is optionally darkened under a blurred
 * rounded-rectangle shadow, and then the image is composited on top with its corners cut by
 * per-pixel coverage. The blur is three box passes whose widths come from sigma; each pass runs
 * along rows into a buffer and then down columns back into the plane. Allocation failures are
 * caught and returned as errors.
 */
#include "captures/rendu_fond.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "commun/saturation.hpp"

namespace pixomare {
namespace {

// -1 marks a character that is not a hex digit, and lire_couleur_hex then zeroes that channel.
int chiffre_hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

uint8_t octet(float v) { return sature_arrondi<uint8_t>(v); }

// Coverage of pixel (x, y) by a w x h rectangle with corners of radius r.
float couverture(uint32_t x, uint32_t y, float w, float h, float r) {
    const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
    // Clamping each coordinate into [r, w - r] gives the distance to the rectangle inset by r,
    // which is zero inside it. Example: w = h = 10, r = 3, pixel (0, 0): dx = dy = -2.5, d ≈ 3.54,
    // coverage 0. Pixel (5, 5): d = 0, coverage 1.
    const float dx = px - borne(px, r, w - r), dy = py - borne(py, r, h - r);
    const float d = std::sqrt(dx * dx + dy * dy);
    // The + 0.5 centres a one-pixel ramp on the rounded edge.
    return borne(r - d + 0.5f, 0.0f, 1.0f);
}

// Widths of the three boxes for a deviation sigma.
std::array<uint64_t, 3> rayons_des_boites(double sigma) {
    // Ideal width of each of three boxes for this sigma. Example sigma = 2: ideal ≈ 4.12, so wl =
    // 3 and wu = 5. m_ideal = 1.5, which rounds to 2, giving radii {1, 1, 2}.
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    int64_t wl = static_cast<int64_t>(std::floor(ideal));
    // Box widths are kept odd so that each window is centred on its sample.
    if (wl % 2 == 0) --wl;
    const int64_t wu = wl + 2;
    // m is how many of the three boxes take the smaller width, chosen so their combined spread
    // comes near sigma.
    const double m_ideal = (12.0 * sigma * sigma - 3.0 * wl * wl - 12.0 * wl - 9.0) / (-4.0 * wl - 4.0);
    const int64_t m = static_cast<int64_t>(std::round(m_ideal));
    std::array<uint64_t, 3> rayons{};
    for (int64_t i = 0; i < 3; ++i) rayons[i] = static_cast<uint64_t>(((i < m ? wl : wu) - 1) / 2);
    return rayons;
}

// Clamps the index into [0, n - 1], so samples beyond an edge repeat the edge. This needs n ≥ 1,
// which flouter_masque checks.
uint64_t indice_borne(int64_t k, uint64_t n) {
    return static_cast<uint64_t>(borne<int64_t>(k, 0, static_cast<int64_t>(n) - 1));
}

// Rounded mean of a window of d samples; d is odd, so no exact half.
uint8_t moyenne(uint64_t somme, uint64_t d) { return static_cast<uint8_t>((2 * somme + d) / (2 * d)); }

// One box pass along a row: each output is the rounded mean of the 2r + 1
// samples around it, a running sum keeping the cost independent of r.
void boite_ligne(const uint8_t* src, uint8_t* dst, uint64_t n, uint64_t r) {
    const uint64_t d = 2 * r + 1;
    uint64_t somme = 0;
    // Primes the sum with the window centred on index 0, with the edge repeated for negative
    // indices.
    for (int64_t k = -static_cast<int64_t>(r); k <= static_cast<int64_t>(r); ++k) somme += src[indice_borne(k, n)];
    for (uint64_t i = 0; i < n; ++i) {
        dst[i] = moyenne(somme, d);
        // The sum slides only after dst[i] is written: the sample entering at i + r + 1 is added
        // and the one leaving at i - r is removed.
        somme += src[indice_borne(static_cast<int64_t>(i + r + 1), n)];
        somme -= src[indice_borne(static_cast<int64_t>(i) - static_cast<int64_t>(r), n)];
    }
}

// The same down every column at once, row by row, so memory is read in
// order whatever the width.
void boite_colonnes(const uint8_t* src, uint8_t* dst, uint64_t w, uint64_t h, uint64_t r,
                    std::vector<uint64_t>& sommes) {
    const uint64_t d = 2 * r + 1;
    std::fill(sommes.begin(), sommes.end(), 0);
    for (int64_t k = -static_cast<int64_t>(r); k <= static_cast<int64_t>(r); ++k) {
        const uint8_t* ligne = src + indice_borne(k, h) * w;
        for (uint64_t x = 0; x < w; ++x) sommes[x] += ligne[x];
    }
    for (uint64_t y = 0; y < h; ++y) {
        uint8_t* sortie = dst + y * w;
        for (uint64_t x = 0; x < w; ++x) sortie[x] = moyenne(sommes[x], d);
        const uint8_t* entre = src + indice_borne(static_cast<int64_t>(y + r + 1), h) * w;
        const uint8_t* sort = src + indice_borne(static_cast<int64_t>(y) - static_cast<int64_t>(r), h) * w;
        // Evaluated as (sum + entering) - leaving. The leaving row is already in the sum, so the
        // unsigned value never goes below zero.
        for (uint64_t x = 0; x < w; ++x) sommes[x] = sommes[x] + entre[x] - sort[x];
    }
}

}  // namespace

std::array<float, 3> lire_couleur_hex(std::string_view t) {
    std::array<float, 3> c{};
    for (size_t i = 0; i < 3; ++i) {
        // Pairs start at positions 1, 3 and 5; position 0 is skipped whatever it holds.
        const size_t p = 1 + 2 * i;
        const int fort = p < t.size() ? chiffre_hex(t[p]) : -1, faible = p + 1 < t.size() ? chiffre_hex(t[p + 1]) : -1;
        // A missing or non-hex digit zeroes only its own channel. Example: "#12zz56" gives 18, 0,
        // 86.
        c[i] = fort < 0 || faible < 0 ? 0.0f : static_cast<float>(fort * 16 + faible);
    }
    return c;
}

Resultat<void> flouter_masque(std::vector<uint8_t>& plan, uint32_t largeur, uint32_t hauteur, double sigma) {
    const uint64_t w = largeur, h = hauteur;
    // w * h is computed in 64 bits from 32-bit sides, so it cannot overflow. An empty plane is
    // rejected.
    if (w == 0 || h == 0 || plan.size() != w * h) return Erreur("masque incohérent");
    std::vector<uint8_t> tampon;
    std::vector<uint64_t> sommes;
    try {
        tampon.resize(plan.size());
        sommes.resize(w);
    } catch (const std::bad_alloc&) {
        return Erreur("mémoire insuffisante");
    }
    // Each pass ends with its result back in plan, so the next pass and the caller read plan.
    for (uint64_t r : rayons_des_boites(sigma)) {
        for (uint64_t y = 0; y < h; ++y) boite_ligne(plan.data() + y * w, tampon.data() + y * w, w, r);
        boite_colonnes(tampon.data(), plan.data(), w, h, r, sommes);
    }
    return {};
}

Resultat<ImageRgba> rendre_fond(ImageRgba image, const std::optional<Fond>& fond) {
    if (!fond || image.largeur == 0 || image.hauteur == 0) return image;
    if (image.pixels.size() != image.octets()) return Erreur("image incohérente");
    const uint64_t w = image.largeur, h = image.hauteur;
    // The margin is a percentage of the longer side and the radius a percentage of the shorter
    // one. Example: 800 x 600, marge 5, arrondi 2 gives m = 40, r = 12, and a canvas of 880 x 680.
    const uint64_t m = sature_arrondi<uint32_t>(fond->marge * static_cast<double>(std::max(w, h)) / 100.0);
    const uint64_t r = sature_arrondi<uint32_t>(fond->arrondi * static_cast<double>(std::min(w, h)) / 100.0);
    const uint64_t W = w + 2 * m, H = h + 2 * m;
    if (W > std::numeric_limits<uint32_t>::max() || H > std::numeric_limits<uint32_t>::max())
        return Erreur("cadre de " + std::to_string(W) + " x " + std::to_string(H) + " trop grand");
    const auto c1 = lire_couleur_hex(fond->couleurs[0]), c2 = lire_couleur_hex(fond->couleurs[1]);

    ImageRgba toile;
    toile.largeur = static_cast<uint32_t>(W);
    toile.hauteur = static_cast<uint32_t>(H);
    std::vector<uint8_t> masque;
    try {
        toile.pixels.resize(toile.octets());
        // The mask is allocated only for a shadow with a margin of at least 1. The shadow step
        // tests it by its emptiness.
        if (fond->ombre && m >= 1) masque.resize(W * H);
    } catch (const std::bad_alloc&) {
        return Erreur("mémoire insuffisante");
    }

    // Each anti-diagonal has one colour.
    const float d = W + H - 2 == 0 ? 1.0f : static_cast<float>(W + H - 2);
    // The colour depends only on x + y, with t = s / (W + H - 2), so the top-left corner gets the
    // first colour and the bottom-right corner the second.
    std::vector<std::array<uint8_t, 3>> diagonales(W + H - 1);
    for (uint64_t s = 0; s < diagonales.size(); ++s) {
        const float t = static_cast<float>(s) / d;
        for (int c = 0; c < 3; ++c) diagonales[s][c] = octet((c2[c] - c1[c]) * t + c1[c]);
    }
    for (uint64_t y = 0; y < H; ++y) {
        uint8_t* p = toile.pixels.data() + 4 * W * y;
        for (uint64_t x = 0; x < W; ++x, p += 4) {
            const auto& c = diagonales[x + y];
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    }

    const float lf = static_cast<float>(w), hf = static_cast<float>(h), rf = static_cast<float>(r);
    if (!masque.empty()) {
        // The shadow rectangle sits at x = m, shifted down by a quarter of the margin (m = 40 puts
        // it at y = 50). It still ends above the bottom, because h + 1.25 m ≤ H.
        const uint64_t decalage = m + m / 4;
        for (uint64_t y = 0; y < h; ++y)
            for (uint64_t x = 0; x < w; ++x)
                masque[(decalage + y) * W + m + x] =
                    r == 0 ? 255
                           : octet(255.0f * couverture(static_cast<uint32_t>(x), static_cast<uint32_t>(y), lf, hf, rf));
        // The blur deviation is a third of the margin, and at least 1.
        PIX_VERIFIER(flouter_masque(masque, toile.largeur, toile.hauteur, std::max(static_cast<double>(m) / 3.0, 1.0)));
        for (uint64_t i = 0; i < W * H; ++i) {
            // A full mask value scales the colour to 0.55 of itself. Zero leaves it unchanged.
            const float f = (static_cast<float>(masque[i]) / -255.0f) * 0.45f + 1.0f;
            uint8_t* p = toile.pixels.data() + 4 * i;
            for (int c = 0; c < 3; ++c) p[c] = octet(static_cast<float>(p[c]) * f);
        }
    }

    for (uint64_t y = 0; y < h; ++y) {
        const uint8_t* s = image.pixels.data() + 4 * w * y;
        // The image is placed at (m, m) on the canvas.
        uint8_t* p = toile.pixels.data() + 4 * (W * (y + m) + m);
        for (uint64_t x = 0; x < w; ++x, s += 4, p += 4) {
            float alpha = s[3];
            if (r >= 1) {
                const float cv = couverture(static_cast<uint32_t>(x), static_cast<uint32_t>(y), lf, hf, rf);
                // At the corners, coverage scales the pixel's own alpha.
                if (cv < 1.0f) alpha = octet(cv * alpha);
            }
            if (alpha == 0.0f) continue;
            if (alpha == 255.0f) {
                p[0] = s[0], p[1] = s[1], p[2] = s[2], p[3] = 255;
                continue;
            }
            // Source-over, colours not premultiplied.
            const float a = alpha / 255.0f, b = p[3] / 255.0f;
            const float ao = a + b - a * b;
            for (int c = 0; c < 3; ++c) p[c] = octet((s[c] * a + p[c] * b * (1.0f - a)) / ao);
            p[3] = octet(ao * 255.0f);
        }
    }
    return toile;
}

}  // namespace pixomare
