#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "commun/resultat.hpp"

namespace pixomare {

using Json = nlohmann::json;
// What goes out to the pages (answers, events): members in the order written.
using JsonOrdonne = nlohmann::ordered_json;

// Reads exactly one JSON value: trailing text, duplicate keys and invalid
// UTF-8 are refused. Integers stay integers only as written ("2.0" and
// "1e3" are floats), which the argument decoding relies on.
Resultat<Json> lire_json_strict(std::string_view texte);

// Canonical stored form: compact, object members in ascending key order.
std::string ecrire_json_canonique(const Json& valeur);

// Compact, members in their insertion order; invalid UTF-8 is replaced.
std::string ecrire_json(const JsonOrdonne& valeur);

}  // namespace pixomare
