#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pixomare {

bool est_utf8_valide(std::string_view texte);

// Each byte that does not start a valid sequence becomes U+FFFD.
std::string utf8_lisible(std::string_view texte);

// Unicode White_Space, the separators of search words and of trimming.
bool est_espace_unicode(char32_t c);

// Splits at every run of Unicode white space; no piece is empty.
// Invalid UTF-8 bytes are kept inside words.
std::vector<std::string> decouper_mots(std::string_view texte);

// Removes Unicode white space at both ends.
std::string rogner(std::string_view texte);

// Removes spaces and tabs at both ends, and carriage returns at the end (a
// CRLF line end): the blanks around a key or value of a configuration line.
// Other white space is kept, unlike `rogner`.
std::string_view rogner_espaces_tabulations(std::string_view texte);

}  // namespace pixomare
