/*
 * Gives each row a 64-bit hash of its centre, edge columns left out, and compares rows tolerantly
 * when hashes differ. Equal hashes count as equal rows; otherwise the centres may differ in a
 * small share of pixels. Those pixels are counted by an SSE2 path when the compiler targets it,
 * and by a scalar loop elsewhere.
 */
#include "captures/defilante/signatures.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixomare {
namespace {

constexpr uint64_t BASE_FNV = 0xcbf29ce484222325ull;
constexpr uint64_t PREMIER_FNV = 0x100000001b3ull;

VueSignee signer(std::vector<uint8_t> pixels, uint32_t largeur, uint32_t hauteur) {
    VueSignee v;
    v.octets_par_ligne = 4 * largeur;
    v.marge = 4 * marge_colonnes(largeur);
    // A buffer shorter than the height yields only its whole rows, and a zero width none.
    const uint64_t lignes =
        v.octets_par_ligne == 0 ? 0 : std::min<uint64_t>(hauteur, pixels.size() / v.octets_par_ligne);
    v.signatures.resize(lignes);
    for (uint64_t y = 0; y < lignes; ++y)
        v.signatures[y] = signature_ligne(&pixels[y * v.octets_par_ligne], v.octets_par_ligne, v.marge);
    v.pixels = std::move(pixels);
    return v;
}

// Alpha is ignored, and a gap of exactly ECART_CANAL still counts as equal.
bool pixel_different(const uint8_t* a, const uint8_t* b) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(int{a[c]} - int{b[c]}) > ECART_CANAL) return true;
    return false;
}

}  // namespace

// Example: 1000 pixels wide gives 50, 300 gives 16, and 30 gives 10 since a third of the width
// caps it.
uint32_t marge_colonnes(uint32_t largeur) { return std::min(std::max(16u, largeur / 20), largeur / 3); }

uint64_t signature_ligne(const uint8_t* ligne, uint32_t octets_par_ligne, uint32_t marge) {
    uint64_t h = BASE_FNV;
    if (octets_par_ligne <= 2 * marge) return h;
    for (const uint8_t *p = ligne + marge, *fin = ligne + octets_par_ligne - marge; p < fin; ++p) {
        h ^= *p;
        h *= PREMIER_FNV;
    }
    return h;
}

VueSignee signatures_lignes(const ImageRgba& image) { return signer(image.pixels, image.largeur, image.hauteur); }

VueSignee signatures_lignes(ImageRgba&& image) { return signer(std::move(image.pixels), image.largeur, image.hauteur); }

#if defined(__SSE2__)
// Four pixels at a time; the count is checked every sixteen, which changes
// only when the reading stops, never the answer.
bool pixels_proches(const uint8_t* a, const uint8_t* b, size_t n, uint64_t limite) {
    const __m128i seuil = _mm_set1_epi8(static_cast<char>(ECART_CANAL));
    const __m128i sans_alpha = _mm_set1_epi32(0x00FFFFFF);
    const __m128i zero = _mm_setzero_si128();
    uint64_t differents = 0;
    size_t k = 0;
    while (k + 16 <= n) {
        for (int bloc = 0; bloc < 4; ++bloc, k += 4) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 4 * k));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * k));
            // Saturating subtraction both ways gives each byte's absolute gap; subtracting the
            // threshold leaves non-zero only gaps above ECART_CANAL.
            const __m128i ecart = _mm_or_si128(_mm_subs_epu8(x, y), _mm_subs_epu8(y, x));
            // The mask keeps the low three bytes of each 32-bit lane, which hold R, G and B of
            // RGBA bytes loaded little-endian.
            const __m128i trop = _mm_and_si128(_mm_subs_epu8(ecart, seuil), sans_alpha);
            // Lanes equal to zero are pixels with no channel over; movemask sets one bit per such
            // lane, and 4 minus their count adds the differing pixels.
            const int memes = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(trop, zero)));
            differents += 4 - static_cast<unsigned>(std::popcount(static_cast<unsigned>(memes)));
        }
        if (differents > limite) return false;
    }
    for (; k < n; ++k)
        if (pixel_different(a + 4 * k, b + 4 * k) && ++differents > limite) return false;
    return true;
}
#else
bool pixels_proches(const uint8_t* a, const uint8_t* b, size_t n, uint64_t limite) {
    uint64_t differents = 0;
    for (size_t k = 0; k < n; ++k)
        if (pixel_different(a + 4 * k, b + 4 * k) && ++differents > limite) return false;
    return true;
}
#endif

bool lignes_egales(const VueSignee& a, uint32_t i, const VueSignee& b, uint32_t j) {
    if (a.signatures[i] == b.signatures[j]) return true;
    const uint32_t centre_a = a.octets_par_ligne > 2 * a.marge ? (a.octets_par_ligne - 2 * a.marge) : 0;
    const uint32_t centre_b = b.octets_par_ligne > 2 * b.marge ? (b.octets_par_ligne - 2 * b.marge) : 0;
    const size_t n = std::min(centre_a, centre_b) / 4;
    // An empty centre leaves nothing to compare, so such rows are equal.
    if (n == 0) return true;
    return pixels_proches(&a.pixels[uint64_t{i} * a.octets_par_ligne + a.marge],
                          &b.pixels[uint64_t{j} * b.octets_par_ligne + b.marge], n, centre_a / 80);
}

}  // namespace pixomare
