#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "commun/resultat.hpp"

namespace pixomare {

// Standard base64 with its padding, in canonical form only: a wrong length,
// a character outside the alphabet or non-zero leftover bits is refused.
Resultat<std::vector<uint8_t>> decoder_base64(std::string_view texte);

}  // namespace pixomare
