/*
 * Parses an HTTP Range header into one inclusive byte range clamped to a file size, and trims
 * header whitespace. lire_plage reads the forms "a-b", "a-" and the suffix form "-n". For anything
 * it cannot read, it falls back to the whole file.
 */
#include "hote/plage.hpp"

#include <limits>

namespace pixomare {
namespace {

// Digits only; a value past 64 bits saturates, which still compares right
// against any file size.
std::optional<uint64_t> lire_nombre(std::string_view s) {
    if (s.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const uint64_t chiffre = static_cast<uint64_t>(c - '0');
        // Overflow is checked before v * 10 + chiffre: a 25-digit string stops at the uint64
        // maximum, which lire_plage then treats as past any file end.
        if (v > (std::numeric_limits<uint64_t>::max() - chiffre) / 10)
            v = std::numeric_limits<uint64_t>::max();
        else
            v = v * 10 + chiffre;
    }
    return v;
}

}  // namespace

std::string_view rogner_espaces(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

PlageDemandee lire_plage(std::optional<std::string_view> entete, uint64_t taille) {
    using G = PlageDemandee::Genre;
    const PlageDemandee entiere{G::entiere, {}};
    if (!entete) return entiere;
    std::string_view s = rogner_espaces(*entete);
    constexpr std::string_view UNITE = "bytes=";
    if (s.substr(0, UNITE.size()) != UNITE) return entiere;
    s = rogner_espaces(s.substr(UNITE.size()));
    // A list of several ranges is not split; the whole file is answered.
    if (s.find(',') != std::string_view::npos) return entiere;
    const auto tiret = s.find('-');
    if (tiret == std::string_view::npos) return entiere;
    const std::string_view gauche = rogner_espaces(s.substr(0, tiret));
    const std::string_view droite = rogner_espaces(s.substr(tiret + 1));

    if (gauche.empty()) {
        // Suffix form: the last n bytes.
        const auto n = lire_nombre(droite);
        if (!n) return entiere;
        // A zero-length suffix, or any suffix on an empty file, has no bytes to give.
        if (*n == 0 || taille == 0) return {G::insatisfiable, {}};
        // Example: with taille 1000, "bytes=-300" gives debut 700 and range 700-999, while "-5000"
        // gives the whole 0-999.
        const uint64_t debut = *n >= taille ? 0 : taille - *n;
        return {G::partielle, {debut, taille - 1}};
    }
    const auto debut = lire_nombre(gauche);
    if (!debut) return entiere;
    uint64_t fin = std::numeric_limits<uint64_t>::max();
    if (!droite.empty()) {
        const auto f = lire_nombre(droite);
        // A reversed range such as "500-100" counts as malformed and is ignored rather than
        // refused.
        if (!f || *f < *debut) return entiere;
        fin = *f;
    }
    if (*debut >= taille) return {G::insatisfiable, {}};
    // "bytes=900-" or "900-5000" on a 1000-byte file both give 900-999; taille is above debut
    // here, so taille - 1 cannot wrap.
    if (fin >= taille) fin = taille - 1;
    return {G::partielle, {*debut, fin}};
}

}  // namespace pixomare
