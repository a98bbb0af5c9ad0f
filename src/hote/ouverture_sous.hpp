#pragma once

#include <expected>
#include <string>

#include "hote/portee_fichiers.hpp"

namespace pixomare {

// openat2 when the kernel has it; the walk is kept reachable for tests.
enum class FaconOuverture { openat2, pas_a_pas };

// Opens `relatif` (segments without "." or "..") below the open folder
// `dossier` for reading, without following a link at any step and without
// blocking, and gives it only when it is a regular file with one name.
std::expected<FichierOuvert, RefusFichier> ouvrir_sous(int dossier, const std::string& relatif,
                                                       FaconOuverture facon = FaconOuverture::openat2);

}  // namespace pixomare
