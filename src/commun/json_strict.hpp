#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

#include "commun/resultat.hpp"

namespace pixomare {

using Json = nlohmann::json;
// What goes out to the pages (answers, events): members in the order written.
using JsonOrdonne = nlohmann::ordered_json;

// Deeper than any value of ours; bounds every recursion on what was read.
inline constexpr std::size_t PROFONDEUR_JSON_MAX = 128;

// Reads exactly one JSON value: trailing text, duplicate keys, invalid
// UTF-8, lone UTF-16 surrogates and nesting deeper than
// PROFONDEUR_JSON_MAX are refused, with a French description. Integers stay integers only as written ("2.0" and
// "1e3" are floats), which the argument decoding relies on.
Resultat<Json> lire_json_strict(std::string_view texte);

// Canonical stored form: compact, object members in ascending key order.
std::string ecrire_json_canonique(const Json& valeur);

// Compact, members in their insertion order; invalid UTF-8 is replaced.
std::string ecrire_json(const JsonOrdonne& valeur);

}  // namespace pixomare
