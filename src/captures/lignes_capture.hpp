#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "captures/capture.hpp"
#include "commun/resultat.hpp"
#include "commun/temps.hpp"
#include "plateforme/base.hpp"

namespace pixomare {

struct NouvelleLigne {
    Horloge::time_point instant;
    std::string fichier;
    uint32_t largeur = 0;
    uint32_t hauteur = 0;
    ContexteCapture contexte;
    std::string formes;
    std::optional<std::string> texte;
    std::optional<int64_t> duree_ms;
};

// The capture's row and its full-text row in one transaction: both or
// neither. The caller holds the database lock. Answers the new id.
Resultat<int64_t> inserer_capture(Base& base, const NouvelleLigne& ligne);

}  // namespace pixomare
