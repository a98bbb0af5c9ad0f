#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "commun/json_strict.hpp"

namespace pixomare {

class Application;

// The last zone kept: physical pixels relative to its monitor, with that
// monitor's position, size, name and scale.
struct DerniereZone {
    uint32_t x = 0, y = 0, largeur = 0, hauteur = 0;
    std::array<int32_t, 2> position{};
    std::array<uint32_t, 2> taille{};
    std::string ecran;
    double echelle = 1.0;
};

Json derniere_zone_json(const DerniereZone& zone);

// Stored under `captures_derniere_zone`, then the menu's item enabled; a
// failure is only written on the error stream.
void ecrire_derniere_zone(Application& app, const DerniereZone& zone);

}  // namespace pixomare
