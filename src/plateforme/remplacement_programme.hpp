#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "commun/resultat.hpp"

namespace pixomare {

// Puts `octets` in place of the program file `cible` in one step: written
// to a new file beside it, given its mode, flushed, then renamed over it. A
// failure leaves `cible` as it was. The error is the system's text.
Resultat<void> remplacer_programme(const std::filesystem::path& cible, std::span<const uint8_t> octets);

}  // namespace pixomare
