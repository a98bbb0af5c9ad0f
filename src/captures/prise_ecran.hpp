#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "captures/etat_captures.hpp"
#include "commun/image.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// The monitor under the cursor and the window a capture will name.
struct EcranSousCurseur {
    std::string ecran;
    std::string titre;
    std::string application;
    double echelle = 1.0;
    int32_t x = 0, y = 0;
    uint32_t largeur = 0, hauteur = 0;
    uint64_t fenetre = 0;  // 0: none

    ProvenanceCapture provenance() const { return {ecran, titre, application, echelle}; }
};

// Blocking (display server round trips): run on the blocking pool.
// `fenetre` names the window to record, else the one in the foreground now.
Resultat<EcranSousCurseur> ecran_sous_curseur(Application& app, std::optional<uint64_t> fenetre = std::nullopt);

// The whole monitor whose top-left corner is (x, y).
Resultat<ImageRgba> capturer_ecran(Application& app, int32_t x, int32_t y);

// Title and application of a window; empty parts when unreadable. The
// program's own windows are named after the program.
std::pair<std::string, std::string> fenetre_de_l_application(Application& app, uint64_t fenetre);

}  // namespace pixomare
