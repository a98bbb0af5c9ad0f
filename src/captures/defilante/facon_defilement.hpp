#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "captures/defilante/orientation_vue.hpp"
#include "plateforme/moniteurs.hpp"

namespace pixomare {

// How the content under the zone is scrolled: by injected wheel events in
// one direction, or by the user ("manuel", any direction, found on the way).
struct FaconDefilement {
    bool manuel = false;
    SensDefilement sens = 0;
    AxeMolette axe = AxeMolette::vertical;
    // One event's wheel amount, 120 a notch, positive up or right.
    int32_t quantite = 0;
    std::chrono::milliseconds pas{300};
    std::chrono::seconds limite{120};
};

// "bas", "haut", "droite" or "manuel", exactly; anything else is none.
std::optional<FaconDefilement> lire_facon(std::string_view texte);

// The amount of each injected event: doubled for a zone of 600 pixels or
// more along the scroll (its width for "droite", else its height).
int32_t quantite_molette(const FaconDefilement& facon, uint32_t largeur, uint32_t hauteur);

}  // namespace pixomare
