#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "commun/image.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// The program's clipboard copies. Each blocks until the main thread has
// replaced the clipboard's content: call them from a task or the blocking
// pool, never from the main thread, never with a state lock held.

// "Copie dans le presse-papiers impossible : {e}"
Resultat<void> copier_texte(Application& app, std::string_view texte);
// "Copie dans le presse-papiers impossible : {e}"
Resultat<void> copier_image(Application& app, std::shared_ptr<const ImageRgba> image);
// "Copie du fichier dans le presse-papiers impossible : {e}"
Resultat<void> copier_fichier_presse_papiers(Application& app, const std::filesystem::path& chemin);

}  // namespace pixomare
