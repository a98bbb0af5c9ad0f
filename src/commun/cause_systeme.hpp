#pragma once

#include <string>
#include <system_error>

namespace pixomare {

// The French cause of a system error, for a sentence that already names the
// file ("Écriture de {p} impossible : {cause}"); the system's own text
// follows in parentheses.
std::string cause_systeme(int code);
std::string cause_systeme(const std::error_code& e);

}  // namespace pixomare
