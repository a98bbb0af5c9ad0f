#pragma once

#include <charconv>
#include <string>
#include <string_view>

// Pieces of JSON text written straight into a buffer, each byte for byte as
// the JSON library writes the same value (compact, UTF-8 kept, control
// characters escaped, invalid UTF-8 replaced).

namespace pixomare {

void ajouter_chaine_json(std::string_view texte, std::string& sortie);
// null for NaN and the infinities.
void ajouter_reel_json(double valeur, std::string& sortie);

template <class Entier>
void ajouter_entier_json(Entier valeur, std::string& sortie) {
    char tampon[24];
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, valeur);
    sortie.append(tampon, r.ptr);
}

}  // namespace pixomare
