#pragma once

#include <filesystem>
#include <string_view>

#include "commun/resultat.hpp"

namespace pixomare {

// Full path of the running program file as the system reports it; the
// error is the system's text.
Resultat<std::filesystem::path> chemin_programme();

// The name under which an update manifest lists builds for this machine.
std::string_view plateforme_maj();

// Ends the process at once with this status, output flushed: nothing of the
// program's own runs after it.
[[noreturn]] void terminer_processus(int code);

}  // namespace pixomare
