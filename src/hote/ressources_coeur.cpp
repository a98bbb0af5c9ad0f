#include "hote/ressources_coeur.hpp"

#include <array>

#include "captures/selection/fond_selection.hpp"
#include "captures/selection/ouverture_selection.hpp"

namespace pixomare {
namespace {

// Half as much again as the raw pixels of a monitor 16384 pixels a side:
// more than a PNG of it can take.
constexpr uint64_t FOND_MAX = uint64_t{4} * 16384 * 16384 * 3 / 2;

constexpr std::array RESSOURCES{
    RessourceCoeur{CHEMIN_FOND_SELECTION, LABEL_SELECTION, "image/png", FOND_MAX, &lire_fond_selection},
};

}  // namespace

const RessourceCoeur* trouver_ressource_coeur(std::string_view chemin) {
    for (const auto& r : RESSOURCES)
        if (r.chemin == chemin) return &r;
    return nullptr;
}

}  // namespace pixomare
