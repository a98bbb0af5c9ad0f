#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "commun/resultat.hpp"

namespace pixomare {

// An update that a manifest offers for this machine: what a download needs.
struct EnregistrementMaj {
    std::string version;
    std::string notes;
    std::string url;
    // Base64 of the signature file of the release file.
    std::string signature;
    std::chrono::seconds delai{30};
};

// The manifest's offer for `plateforme`, or none when its version is not
// newer than `version_courante`. The manifest is one JSON object:
// {"version", "notes"?, "pub_date"?, "platforms": {name: {"signature", "url"}}}.
Resultat<std::optional<EnregistrementMaj>> lire_manifeste(std::string_view texte, std::string_view version_courante,
                                                          std::string_view plateforme);

}  // namespace pixomare
