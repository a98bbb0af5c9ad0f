#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>

#include "commun/json_strict.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

// A screen as a target names it (`Ecran` of the scene record; the name
// `Ecran` is the screen-grab interface).
struct EcranCible {
    std::string nom;
    // Desktop pixels of the top-left corner.
    std::array<int32_t, 2> position{};
    // largeur, hauteur.
    std::array<uint32_t, 2> taille{};

    bool operator==(const EcranCible&) const = default;
};

// The target of a recording or of a scene.
struct CibleEcran {
    EcranCible ecran;
    bool operator==(const CibleEcran&) const = default;
};
struct CibleZone {
    EcranCible ecran;
    // x, y, largeur, hauteur: pixels from the screen's top-left corner.
    std::array<uint32_t, 4> zone{};
    bool operator==(const CibleZone&) const = default;
};
// Traced on the selection overlay at each use.
struct CibleATracer {
    bool operator==(const CibleATracer&) const = default;
};
using Cible = std::variant<CibleEcran, CibleZone, CibleATracer>;

// Reads a stored target; the tag "genre" may stand anywhere among the
// members, the members of another variant are skipped.
Resultat<Cible> lire_cible(const Json& valeur, const std::string& chemin);

// {"genre":…} first, then the variant's members.
JsonOrdonne serialiser_cible(const Cible& cible);
// Writes the members nom, position, taille into `objet`.
void serialiser_ecran(const EcranCible& ecran, JsonOrdonne& objet);
void ecrire_champ_position(JsonOrdonne& objet, int32_t x, int32_t y);
void ecrire_champ_taille(JsonOrdonne& objet, uint32_t largeur, uint32_t hauteur);

}  // namespace pixomare
