#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "contexte/commandes/aiguilleur.hpp"

namespace pixomare {

class Application;

// The lines of a text that are not blank once trimmed; a "\r" before a
// line feed belongs to its line end.
size_t compter_lignes_non_vides(std::string_view texte);

// `captures_selection_texte` {trace}: reads the zone just traced on the
// selection overlay, stores it with its text, copies the text and reports.
Resultat<Reponse> lire_texte_selection(Application& app, uint32_t trace);

}  // namespace pixomare
