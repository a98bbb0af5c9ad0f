#pragma once

#include <array>
#include <optional>
#include <string>

#include "commun/json_strict.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

enum class TailleCamera { petite, moyenne, grande };
enum class ModeTouches { aucune, raccourcis, toutes };

// The recording settings of a scene: those of `Reglages` less `curseur`,
// with the same forms and defaults. Values carry no range check: gains and
// the bubble's place are brought into range where they are used.
struct Mise {
    bool micro = true;
    std::optional<std::string> microId;
    bool sonSysteme = false;
    std::optional<std::string> sortieId;
    float volumeMicro = 1.0f;
    float volumeSon = 1.0f;
    bool camera = false;
    std::optional<std::string> cameraId;
    TailleCamera cameraTaille = TailleCamera::moyenne;
    bool cameraMiroir = true;
    // Fractions of the free room in the zone; absent: the default place.
    std::optional<std::array<double, 2>> cameraPlace;
    bool onde = true;
    bool trainee = true;
    float curseurTaille = 1.0f;
    ModeTouches touches = ModeTouches::raccourcis;
    bool zoomAuto = false;
    bool curseurLisse = false;

    bool operator==(const Mise&) const = default;
};

// The stored recording settings: a scene's settings plus the cursor switch,
// which only the main window's settings change.
struct Reglages : Mise {
    bool curseur = true;

    bool operator==(const Reglages&) const = default;
};

// Readers of the JSON object forms. Absent members take their defaults,
// members they do not name are skipped; a named member of the wrong form,
// null where null is not allowed, or written twice is refused. `chemin`
// names the object in the error.
Resultat<Mise> lire_mise(const Json& valeur, const std::string& chemin);
// Also takes an array of the eighteen values in the writer's order.
Resultat<Reglages> lire_reglages(const Json& valeur);

// Compact writers with fixed key orders (they differ between the two);
// floats in their shortest form, integral ones with ".0".
JsonOrdonne mise_json(const Mise& mise);
JsonOrdonne reglages_json(const Reglages& reglages);
std::string serialiser_reglages(const Reglages& reglages);

}  // namespace pixomare
