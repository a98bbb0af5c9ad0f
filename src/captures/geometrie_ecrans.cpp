/*
 * Maps desktop points to indices in a list of monitors: one half-open rectangle test, then
 * first-match scans, with a fallback chain ending at a primary monitor for points that no monitor
 * holds.
 */
#include "captures/geometrie_ecrans.hpp"

namespace pixomare {

bool moniteur_contient(const Moniteur& m, int64_t x, int64_t y) {
    // Each sum is widened before the add, so a monitor at x = 2147483000 with width 1920 gives a
    // right edge past the 32-bit range instead of a wrapped one.
    return x >= m.x && y >= m.y && x < int64_t{m.x} + m.largeur && y < int64_t{m.y} + m.hauteur;
}

std::optional<size_t> moniteur_principal(std::span<const Moniteur> moniteurs) {
    if (moniteurs.empty()) return std::nullopt;
    for (size_t i = 0; i < moniteurs.size(); ++i)
        if (moniteurs[i].principal) return i;
    // Reached only when no monitor is flagged; when several overlap, the first listed wins.
    for (size_t i = 0; i < moniteurs.size(); ++i)
        if (moniteur_contient(moniteurs[i], 0, 0)) return i;
    return 0;
}

std::optional<size_t> moniteur_sous_point(std::span<const Moniteur> moniteurs, int32_t x, int32_t y) {
    for (size_t i = 0; i < moniteurs.size(); ++i)
        if (moniteur_contient(moniteurs[i], x, y)) return i;
    return moniteur_principal(moniteurs);
}

std::optional<size_t> moniteur_au_coin(std::span<const Moniteur> moniteurs, int32_t x, int32_t y) {
    for (size_t i = 0; i < moniteurs.size(); ++i)
        if (moniteur_contient(moniteurs[i], int64_t{x} + 1, int64_t{y} + 1)) return i;
    return std::nullopt;
}

}  // namespace pixomare
