#pragma once

#include <sys/types.h>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>

#include "plateforme/fichier_provisoire.hpp"

namespace pixomare {

// Puts `octets` in place of `cible` in one step: written to a new file
// beside it, given `mode`, flushed, then renamed over it, so a reader never
// sees half a file. A failure leaves `cible` as it was and removes the new
// file. With `synchroniser_dossier`, the folder is flushed too so the rename
// itself survives a crash (best effort: that step's failure is not reported).
std::expected<void, EchecAppel> remplacer_fichier(const std::filesystem::path& cible, std::span<const std::byte> octets,
                                                  mode_t mode, bool synchroniser_dossier);

}  // namespace pixomare
