#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// The program's clipboard copies. Each blocks until the main thread has
// replaced the clipboard's content: call them from a task or the blocking
// pool, never from the main thread, never with a state lock held.

// "Copie dans le presse-papiers impossible : {e}"
Resultat<void> copier_texte(Application& app, std::string_view texte);
// "Copie dans le presse-papiers impossible : {e}"
Resultat<void> copier_png(Application& app, std::shared_ptr<const std::vector<uint8_t>> png);
// "Copie du fichier dans le presse-papiers impossible : {e}"
Resultat<void> copier_fichier_presse_papiers(Application& app, const std::filesystem::path& chemin);
// The text together with the files that open, as a file list; when none
// opens, the text alone stays. "Copie des captures dans le presse-papiers
// impossible : {e}"
Resultat<void> copier_texte_et_fichiers(Application& app, std::string texte,
                                        std::vector<std::filesystem::path> chemins);

}  // namespace pixomare
