#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "captures/capture.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// One word of the search text as an FTS5 term: a quoted phrase whose last
// token is a prefix. Whatever the word holds (quotes, operators, colons,
// stars) is searched as text.
std::string terme_recherche(std::string_view mot);

// The MATCH text of a search: one term per word, "" when there is no word.
std::string texte_recherche(std::string_view recherche);

// Every capture, or those whose indexed texts hold all the words, the
// highest id first. The search text is only ever bound as a parameter.
Resultat<std::vector<Capture>> lister_captures(Application& app, const std::optional<std::string>& recherche);
// The same list as the JSON text of its array, written row by row straight
// after what sortie holds: what captures_lister answers.
Resultat<void> lister_captures_json(Application& app, const std::optional<std::string>& recherche, std::string& sortie);

// The title (trimmed) or the note (as sent) of a capture, in its row and
// its index row together.
Resultat<void> ecrire_titre_capture(Application& app, int64_t id, std::string_view titre);
Resultat<void> ecrire_note_capture(Application& app, int64_t id, std::string_view note);

}  // namespace pixomare
