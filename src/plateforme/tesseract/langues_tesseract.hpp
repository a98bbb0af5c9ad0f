#pragma once

#include <string>
#include <vector>

namespace pixomare {

class Environnement;

// The recogniser's language codes that the user's locale asks for, most
// wanted first, without repeats: the LANGUAGE list (read only when the
// locale is not C or POSIX, as gettext does), then the language of LC_ALL,
// LC_MESSAGES or LANG, the first one set. Unknown languages are left out.
std::vector<std::string> langues_voulues(const Environnement& env);

// The wanted codes that are installed, in the wanted order; else English
// when it is installed; else none.
std::vector<std::string> langues_choisies(const std::vector<std::string>& voulues,
                                          const std::vector<std::string>& installees);

}  // namespace pixomare
