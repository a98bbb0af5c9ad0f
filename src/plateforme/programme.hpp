#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "commun/resultat.hpp"

namespace pixomare {

// Full path of the running program file as the system reports it; the
// error is the system's text.
Resultat<std::filesystem::path> chemin_programme();

// The name under which an update manifest lists builds for this machine.
std::string_view plateforme_maj();

// Starts the program file as a new process with these arguments (the first
// is its name), the same environment and working folder; does not wait.
// The error is the system's text.
Resultat<void> lancer_programme(const std::filesystem::path& programme, const std::vector<std::string>& arguments);

// Ends the process at once with this status, output flushed: nothing of the
// program's own runs after it.
[[noreturn]] void terminer_processus(int code);

}  // namespace pixomare
