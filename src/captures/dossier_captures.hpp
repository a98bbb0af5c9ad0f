#pragma once

#include <filesystem>
#include <optional>

#include "commun/resultat.hpp"
#include "commun/verrou.hpp"

namespace pixomare {

class Application;

// The captures folder of the run. Its first resolution (and the first after
// a move) creates it and grants it to the pages' asset protocol; later ones
// only read it. Blocking.
Resultat<std::filesystem::path> resoudre_dossier_captures(Application& app);

// Creates a folder and grants it to the pages, once per folder per run:
// `autorise` remembers the last folder granted and is held through both.
Resultat<std::filesystem::path> creer_et_autoriser(Application& app,
                                                   Verrou<std::optional<std::filesystem::path>>& autorise,
                                                   const std::filesystem::path& dossier);

}  // namespace pixomare
