#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace pixomare {

// The Exec value of a desktop entry that starts `programme` with no
// argument, as written after "Exec=": the path quoted (with `"`, `` ` ``,
// `$` and `\` escaped), `%` doubled, then the escapes of string values.
// EILSEQ when the path is not UTF-8 or holds a control character that a
// value cannot carry.
std::expected<std::string, int> ligne_exec(std::string_view programme);

// The program that an Exec value (as written in the file) starts: its
// first argument, unescaped. EINVAL when the value is malformed.
std::expected<std::string, int> programme_de_ligne_exec(std::string_view valeur);

}  // namespace pixomare
