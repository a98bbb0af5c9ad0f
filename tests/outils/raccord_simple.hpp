/*
 * Decides, by a direct reading of the stitching rules, at which shift a new image continues the
 * last view kept in a Raccord. It compares per-row signatures first exactly, then with a per-pixel
 * tolerance, and finally checks whether the unshifted position fits nearly as well before
 * accepting the best tolerant shift.
 */
#pragma once

// The stitching rules read plainly, the yardstick of the fast search in
// the tests and the benchmark: both must pick the same shift.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "captures/defilante/raccord.hpp"

namespace pixomare::test {

// The rules read plainly: exact pass, then every shift of the tolerant
// search in ascending order, each pixel compared alone. The shift it
// appends with, or none.
inline std::optional<uint32_t> lecture_simple(const Raccord& r, const ImageRgba& image) {
    const VueSignee n = signatures_lignes(image), &l = r.derniere_vue;
    const uint32_t P = std::min(n.lignes(), l.lignes());
    auto egales = [&](uint32_t i, uint32_t j) {
        if (n.signatures[i] == l.signatures[j]) return true;
        // Margin bytes are skipped; a row pair still matches when at most centre/80 pixels differ
        // by more than 40 in some channel, so a 3200-byte centre of 800 pixels allows 40.
        const uint32_t centre = n.octets_par_ligne - 2 * n.marge, limite = centre / 80;
        uint32_t d = 0;
        for (uint32_t k = 0; k < centre / 4; ++k) {
            const uint8_t* a = &n.pixels[uint64_t{i} * n.octets_par_ligne + n.marge + 4 * k];
            const uint8_t* b = &l.pixels[uint64_t{j} * l.octets_par_ligne + l.marge + 4 * k];
            if ((std::abs(a[0] - b[0]) > 40 || std::abs(a[1] - b[1]) > 40 || std::abs(a[2] - b[2]) > 40) &&
                ++d > limite)
                return false;
        }
        return true;
    };
    uint32_t H = 0, S = 0;
    while (H < P && n.signatures[H] == l.signatures[H]) ++H;
    if (H == P) return std::nullopt;
    while (S < P - H && n.signatures[P - 1 - S] == l.signatures[P - 1 - S]) ++S;
    // Only the band B between them is searched, and a shift must leave at least q = max(8, B/8)
    // rows; B = 100 gives q = 12 and shifts 1 to 88.
    const uint32_t B = P - H - S, q = std::max(8u, B / 8);
    for (uint32_t s = 1; B > q && s <= B - q; ++s) {
        bool ok = true;
        // Exact pass: the first shift at which every new row equals the last view's row s further
        // down is taken.
        for (uint32_t i = H; ok && i + s + S < P; ++i) ok = n.signatures[i] == l.signatures[i + s];
        if (ok) return s;
    }
    uint32_t h = 0, k = 0;
    while (h < P && egales(h, h)) ++h;
    if (h == P) return std::nullopt;
    while (k < P - h && egales(P - 1 - k, P - 1 - k)) ++k;
    const uint32_t B2 = P - h - k, q2 = std::max(8u, B2 / 8);
    std::optional<uint32_t> meilleur;
    uint64_t bf = 0, be = 0, bd = 0, bfs = 0, bn = 0;
    for (uint32_t s = 1; B2 > q2 && s <= B2 - q2; ++s) {
        const uint64_t ns = B2 - s;
        uint64_t e = 0, f = 0;
        bool abandon = false;
        // Exactly equal rows count in e, rows neither exact nor tolerantly equal count in f, and a
        // shift is dropped once f exceeds a tenth of its ns = B2 - s compared rows.
        for (uint32_t i = h; i + s + k < P; ++i) {
            if (n.signatures[i] == l.signatures[i + s])
                ++e;
            else if (!egales(i, i + s) && ++f > ns / 10) {
                abandon = true;
                break;
            }
        }
        if (abandon) continue;
        // F and E scale the counts to P rows so that shifts with different overlaps compare
        // fairly; D is the distance to the known shift, or the shift itself when none is known.
        const uint64_t F = f * P / ns, E = e * P / ns, D = r.decalage_connu ? std::llabs(int64_t{s} - r.decalage) : s;
        // Fewer failures win, then more exact rows, then the smaller D.
        if (!meilleur || F < bf || (F == bf && (E > be || (E == be && D < bd)))) {
            meilleur = s, bf = F, be = E, bd = D, bfs = f, bn = ns;
        }
    }
    uint64_t d0 = 0;
    // d0 counts rows that fail even without a shift, stopping once it passes a tenth of P.
    for (uint32_t i = 0; i < P && d0 <= P / 10; ++i)
        if (n.signatures[i] != l.signatures[i] && !egales(i, i)) ++d0;
    // When the unshifted position fails in more than a tenth of rows, the best shift stands;
    // otherwise it is kept only if its failure rate bfs/bn is below d0/P, which the
    // cross-multiplied test checks.
    if (d0 > P / 10) return meilleur;
    if (meilleur && d0 * bn > bfs * P) return meilleur;
    return std::nullopt;
}

}  // namespace pixomare::test
