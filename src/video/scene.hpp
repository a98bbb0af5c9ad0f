#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commun/json_strict.hpp"
#include "commun/resultat.hpp"
#include "video/cible.hpp"
#include "video/reglages.hpp"

namespace pixomare {

inline constexpr const char* SCENE_JSON_ILLISIBLE = "JSON illisible";

// The record of one scene, stored as JSON text in `scenes.donnees`.
struct Donnees {
    Cible cible;
    Mise mise;

    bool operator==(const Donnees&) const = default;
};

// Reads the text of `donnees` and checks it. A text that is not a readable
// record answers "JSON illisible" and writes one line "Scène illisible : …"
// on the error stream, saying what is wrong and where; a record that fails
// a check answers the check's message.
Resultat<Donnees> analyser_donnees_scene(std::string_view texte);

// The first check that fails, in order: the volumes, the bubble's place,
// the target.
Resultat<void> verifier_scene(const Donnees& donnees);

// {"cible":…,"mise":…}, compact.
JsonOrdonne serialiser_donnees(const Donnees& donnees);

}  // namespace pixomare
