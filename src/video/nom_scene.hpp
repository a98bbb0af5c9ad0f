#pragma once

#include <string>
#include <string_view>

#include "commun/resultat.hpp"

namespace pixomare {

// The name without Unicode white space at both ends; refused when nothing
// is left or when more than 40 code points are.
Resultat<std::string> verifier_nom_scene(std::string_view nom);

// Local time now, "%Y-%m-%dT%H:%M:%S", for the column `maj` of `scenes`.
std::string horodatage_maj();

}  // namespace pixomare
