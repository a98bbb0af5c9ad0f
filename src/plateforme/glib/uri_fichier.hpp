#pragma once

#include <filesystem>
#include <string>

#include "commun/resultat.hpp"

namespace pixomare {

// The file:// URI of an absolute path, escaped as GLib does; the error is
// GLib's message (a relative path, for one).
Resultat<std::string> uri_de_fichier(const std::filesystem::path& chemin);

// The URI of a file that opens, by its final path (links resolved); the
// error is the system's cause, in French, when it does not open.
Resultat<std::string> uri_de_fichier_existant(const std::filesystem::path& chemin);

}  // namespace pixomare
