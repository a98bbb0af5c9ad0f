#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commun/resultat.hpp"

namespace pixomare {

// A semantic version; build metadata is read and then ignored.
struct VersionSemantique {
    uint64_t majeure = 0, mineure = 0, correctif = 0;
    std::vector<std::string> pre_version;
};

// "1.2.3", "1.2.3-beta.2+abc"; a leading "v" is allowed.
Resultat<VersionSemantique> lire_version(std::string_view texte);

// Semantic-versioning precedence.
std::strong_ordering comparer_versions(const VersionSemantique& a, const VersionSemantique& b);

}  // namespace pixomare
