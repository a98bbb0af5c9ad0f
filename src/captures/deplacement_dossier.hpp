#pragma once

#include <filesystem>
#include <string>

#include "captures/fichiers_dossier.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// Moves every file of the captures folder into `cible` and uses it from
// then on (the setting included): copies, checks each size, stores the
// setting, and only then removes the old files. Until the setting is
// written a failure removes what was copied and changes nothing else.
// Holds the capture-writing lock for writing throughout, so no capture is
// stored, edited or deleted meanwhile. Blocking. Answers `cible` as text.
Resultat<std::string> deplacer_dossier_captures(Application& app, const std::filesystem::path& cible,
                                                const CopieFichier& copier = copier_fichier);

}  // namespace pixomare
