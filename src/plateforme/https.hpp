#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commun/resultat.hpp"

namespace pixomare {

struct ReponseHttps {
    long statut = 0;
    std::vector<uint8_t> corps;
};

// GET requests over HTTPS. The error text names the address and the cause.
class ClientHttps {
public:
    virtual ~ClientHttps() = default;
    // Follows redirections, HTTPS only; `delai` bounds the whole exchange.
    // A status of 400 or more is an error.
    virtual Resultat<ReponseHttps> obtenir(const std::string& url, std::chrono::seconds delai) = 0;
};

// `autorites`: a certificate file trusted in place of the system's
// authorities, for tests against a local server; never set otherwise.
std::shared_ptr<ClientHttps> creer_client_https(std::optional<std::filesystem::path> autorites = std::nullopt);

}  // namespace pixomare
