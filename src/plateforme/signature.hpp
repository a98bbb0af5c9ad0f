#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "commun/resultat.hpp"

namespace pixomare {

// Checks a minisign (Ed25519) signature of `octets`, its trusted comment
// included. `signature` and `cle_publique` are the base64 texts of the
// signature file and of the public-key file that the signing tool writes.
// The error text says what is wrong, in French.
Resultat<void> verifier_signature_minisign(std::span<const uint8_t> octets, std::string_view signature,
                                           std::string_view cle_publique);

}  // namespace pixomare
