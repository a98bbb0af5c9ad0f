#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "plateforme/ecran.hpp"
#include "plateforme/moniteurs.hpp"

namespace pixomare {
struct SelectionEnCours;
}

namespace pixomare {

class Application;

inline constexpr const char* CLE_DERNIERE_ZONE = "captures_derniere_zone";

// The last zone kept, relative to the monitor it was taken on, with that
// monitor as it was then.
struct DerniereZone {
    uint32_t x = 0, y = 0, largeur = 0, hauteur = 0;
    std::array<int32_t, 2> position{};
    std::array<uint32_t, 2> taille{};
    std::string ecran;
    double echelle = 1.0;

    bool operator==(const DerniereZone&) const = default;
};

// Compact JSON, keys x, y, largeur, hauteur, position, taille, ecran, echelle.
std::string ecrire_derniere_zone_texte(const DerniereZone& zone);

// The stored text back: that object (keys in any order, other keys
// ignored) or an array of the eight values in that order. Anything else is
// no zone.
std::optional<DerniereZone> lire_derniere_zone_texte(std::string_view texte);

// The monitor on which the zone can be taken again: the zone must be
// non-empty and inside the recorded monitor size, and a monitor must have
// exactly the recorded position and size (its name and scale may differ).
std::optional<size_t> moniteur_de_la_zone(const DerniereZone& zone, std::span<const Moniteur> moniteurs);

// The zone in desktop pixels on that monitor.
ZoneEcran zone_sur_le_bureau(const DerniereZone& zone);

// The stored zone; none when the base is poisoned, the read fails or the
// text does not read.
std::optional<DerniereZone> lire_derniere_zone(Application& app);

// Stores the zone; a failure only goes to the error stream. On success the
// notification-area item that takes the last zone again is enabled.
void ecrire_derniere_zone(Application& app, const DerniereZone& zone);

// The zone traced in the overlay, as the last zone remembers it; none when
// the take was a whole window.
std::optional<DerniereZone> zone_tracee(const SelectionEnCours& s);

}  // namespace pixomare
