#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "commun/json_strict.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

using Octets = std::vector<uint8_t>;
// A command's answer: JSON, or raw bytes for the two that say so.
using Reponse = std::variant<JsonOrdonne, Octets>;

// One page call as the host delivers it.
struct AppelCommande {
    std::string nom;
    Json arguments;
    // Label of the calling window.
    std::string label;
    // Called exactly once, from any thread.
    std::function<void(Resultat<Reponse>)> repondre;
};

}  // namespace pixomare
