#pragma once

#include <string_view>

#include "commun/json_strict.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

// Reads one stored record as the strict reader does (one value, only white
// space around it, valid UTF-8, integers only as written) but lets a key
// stand twice: the record reader decides, since a key it does not name may
// repeat while one it names may not. The first value is kept. Nesting
// deeper than 64 levels is refused. The error says what is wrong and where
// (a byte offset).
Resultat<Json> lire_json_enregistrement(std::string_view texte);

// True when the key stood more than once in this object read by
// `lire_json_enregistrement`.
bool cle_en_double(const Json& objet, std::string_view cle);

// True for the marks that `lire_json_enregistrement` leaves in an object.
bool est_marque_double(std::string_view cle);

}  // namespace pixomare
