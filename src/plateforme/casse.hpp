#pragma once

#include <string>
#include <string_view>

namespace pixomare {

// The text with its first character replaced by its Unicode upper case,
// which may be several characters (ß gives SS); the rest is unchanged. Text
// that does not start with valid UTF-8 is returned as it is.
std::string majuscule_initiale(std::string_view texte);

}  // namespace pixomare
