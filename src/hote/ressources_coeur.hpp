#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// Bytes that the core makes on request and that one window's page loads by
// URL under our own origin: a picture through an <img>, decoded by the web
// view itself, instead of base64 text through the command channel.
struct RessourceCoeur {
    // Path under pixomare://app.
    std::string_view chemin;
    // The only window whose page may load it.
    std::string_view label;
    std::string_view type_mime;
    // Anything larger is refused rather than handed to the page.
    uint64_t taille_max = 0;
    // Runs on a runtime task, never on the main thread.
    Resultat<std::vector<uint8_t>> (*produire)(Application&) = nullptr;
};

// The resource at that decoded path, or none.
const RessourceCoeur* trouver_ressource_coeur(std::string_view chemin);

}  // namespace pixomare
