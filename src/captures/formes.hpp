#pragma once

#include <string>
#include <string_view>

#include "commun/json_strict.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

inline constexpr size_t FORMES_MAX = 500;

// Checks a shapes list sent by a page; answers the text to store: the
// accepted list written again in canonical form, never the text received.
Resultat<std::string> valider_formes(const Json& formes);

// Exactly "#" and six hexadecimal digits of either case.
bool est_couleur_hex(std::string_view texte);

}  // namespace pixomare
