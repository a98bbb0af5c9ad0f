#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "commun/image.hpp"

namespace pixomare {

struct PageEmbarquee {
    std::string_view type_mime;
    std::span<const uint8_t> octets;
};

struct ReglagesMaj {
    std::string point_acces;
    // Base64 text of a minisign public-key file.
    std::string cle_publique;
    std::string mode_installation;
};

// What the program knows of itself, fixed at build time.
struct ContexteApplication {
    std::string identifiant;
    std::string nom_produit;
    std::string version;
    std::string description;
    ImageRgba icone;
    ReglagesMaj maj;
    // Content-security policy, directive → sources.
    std::map<std::string, std::string> politique_contenu;
    // Built pages, path beginning with "/" → bytes.
    std::map<std::string, PageEmbarquee, std::less<>> pages;
};

// Built on a thread of its own with an 8 MiB stack, which the caller waits
// for; a failure ends the process.
ContexteApplication creer_contexte();

// The table generated from the page build.
std::map<std::string, PageEmbarquee, std::less<>> pages_embarquees();

}  // namespace pixomare
