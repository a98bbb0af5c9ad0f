#pragma once

#include <filesystem>

#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// The captures folder of the run. Its first resolution (and the first after
// a move) creates it and grants it to the pages' asset protocol; later ones
// only read it. Blocking.
Resultat<std::filesystem::path> resoudre_dossier_captures(Application& app);

}  // namespace pixomare
