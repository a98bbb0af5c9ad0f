#pragma once

#include <filesystem>

#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// The videos folder: `Pixomare` in the user's Videos folder (`videos` in the
// data folder for a development instance). Its first use in a run creates
// it and grants it to the pages' asset protocol. Blocking.
Resultat<std::filesystem::path> dossier_videos(Application& app);

}  // namespace pixomare
