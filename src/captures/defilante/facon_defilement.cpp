/*
 * Maps the command's way names to scrolling settings and scales the wheel amount to the zone.
 */
#include "captures/defilante/facon_defilement.hpp"

namespace pixomare {

std::optional<FaconDefilement> lire_facon(std::string_view texte) {
    using namespace std::chrono_literals;
    if (texte == "bas") return FaconDefilement{false, 0, AxeMolette::vertical, -120, 300ms, 120s};
    if (texte == "haut") return FaconDefilement{false, 1, AxeMolette::vertical, 120, 300ms, 120s};
    if (texte == "droite") return FaconDefilement{false, 2, AxeMolette::horizontal, 120, 300ms, 120s};
    if (texte == "manuel") return FaconDefilement{true, 0, AxeMolette::vertical, 0, 150ms, 300s};
    return std::nullopt;
}

// Example: a "bas" zone 800 pixels tall gives -240 per event, one 599 tall gives -120; "manuel"
// stays 0 either way.
int32_t quantite_molette(const FaconDefilement& facon, uint32_t largeur, uint32_t hauteur) {
    const uint32_t etendue = facon.axe == AxeMolette::horizontal ? largeur : hauteur;
    return etendue >= 600 ? 2 * facon.quantite : facon.quantite;
}

}  // namespace pixomare
