/*
 * Parses and orders semantic versions. lire_version drops an optional leading "v", then checks and
 * drops the build metadata after '+', then collects the pre-release identifiers after '-', and
 * finally requires exactly three numeric core parts. comparer_versions orders the core numerically
 * and then the pre-release lists by semantic-versioning precedence.
 */
#include "application/maj/version.hpp"

#include <algorithm>
#include <charconv>

namespace pixomare {
namespace {

bool est_numerique(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool est_identifiant(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
    return true;
}

// Always yields at least one part and keeps empty ones: "1..2" gives "1", "", "2", and "" gives
// one empty part, which the callers' checks then refuse.
std::vector<std::string_view> decouper(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto p = s.find(sep);
        parts.push_back(s.substr(0, p));
        if (p == std::string_view::npos) return parts;
        s.remove_prefix(p + 1);
    }
}

// A numeric part: digits only, no leading zero, within 64 bits.
bool lire_nombre(std::string_view s, uint64_t& n) {
    // A leading zero is refused except for "0" itself; from_chars fails past 2^64-1, so
    // "18446744073709551616" is refused.
    if (!est_numerique(s) || (s.size() > 1 && s[0] == '0')) return false;
    const auto [fin, err] = std::from_chars(s.data(), s.data() + s.size(), n);
    return err == std::errc() && fin == s.data() + s.size();
}

}  // namespace

Resultat<VersionSemantique> lire_version(std::string_view texte) {
    const auto refus = [&] { return Erreur("version « " + std::string(texte) + " » illisible"); };
    std::string_view s = texte;
    if (s.starts_with('v')) s.remove_prefix(1);
    // '+' is cut before '-' is sought, since build identifiers may hold hyphens: "1.2.3-beta+a-b"
    // drops "a-b" first and leaves "1.2.3-beta".
    if (const auto plus = s.find('+'); plus != std::string_view::npos) {
        for (auto id : decouper(s.substr(plus + 1), '.'))
            if (!est_identifiant(id)) return refus();
        s = s.substr(0, plus);
    }
    VersionSemantique v;
    if (const auto tiret = s.find('-'); tiret != std::string_view::npos) {
        for (auto id : decouper(s.substr(tiret + 1), '.')) {
            // Numeric identifiers with a leading zero such as "01" are refused, which lets
            // comparer_versions rank numbers by length first.
            if (!est_identifiant(id) || (est_numerique(id) && id.size() > 1 && id[0] == '0')) return refus();
            v.pre_version.emplace_back(id);
        }
        s = s.substr(0, tiret);
    }
    const auto coeur = decouper(s, '.');
    if (coeur.size() != 3 || !lire_nombre(coeur[0], v.majeure) || !lire_nombre(coeur[1], v.mineure) ||
        !lire_nombre(coeur[2], v.correctif))
        return refus();
    return v;
}

std::strong_ordering comparer_versions(const VersionSemantique& a, const VersionSemantique& b) {
    if (auto c = a.majeure <=> b.majeure; c != 0) return c;
    if (auto c = a.mineure <=> b.mineure; c != 0) return c;
    if (auto c = a.correctif <=> b.correctif; c != 0) return c;
    // A pre-release comes before its release.
    if (a.pre_version.empty() != b.pre_version.empty())
        return a.pre_version.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    const size_t n = std::min(a.pre_version.size(), b.pre_version.size());
    for (size_t i = 0; i < n; ++i) {
        const auto& x = a.pre_version[i];
        const auto& y = b.pre_version[i];
        const bool nx = est_numerique(x), ny = est_numerique(y);
        if (nx && ny) {
            // Same digits count first: no leading zeros, so longer is larger.
            if (auto c = x.size() <=> y.size(); c != 0) return c;
            if (auto c = x <=> y; c != 0) return c;
        } else if (nx != ny) {
            // A numeric identifier ranks below an alphanumeric one: "1" before "alpha".
            return nx ? std::strong_ordering::less : std::strong_ordering::greater;
        } else if (auto c = x <=> y; c != 0) {
            return c;
        }
    }
    // When all shared identifiers are equal the longer list wins, so 1.0.0-alpha is less than
    // 1.0.0-alpha.1.
    return a.pre_version.size() <=> b.pre_version.size();
}

}  // namespace pixomare
