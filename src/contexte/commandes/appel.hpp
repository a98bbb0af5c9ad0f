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
// An answer already written as JSON text (a long list), passed on as is.
struct JsonEcrit {
    explicit JsonEcrit(std::string t) : texte(std::move(t)) {}
    std::string texte;
};
// A command's answer: JSON, or raw bytes for the two that say so.
using Reponse = std::variant<JsonOrdonne, Octets, JsonEcrit>;

// One page call as the host delivers it.
struct AppelCommande {
    std::string nom;
    Json arguments;
    // Label of the calling window.
    std::string label;
    // Called exactly once, from any thread.
    std::function<void(Resultat<Reponse>)> repondre;
    // The call's rank in the order the pages sent them (from 1); 0 when it
    // did not come through the dispatcher.
    uint64_t ordre = 0;
};

}  // namespace pixomare
