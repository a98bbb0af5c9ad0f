#pragma once

#include <filesystem>
#include <memory>

#include "commun/resultat.hpp"

namespace pixomare {

// Opens a folder in the desktop's file manager.
class OuvertureDossier {
public:
    virtual ~OuvertureDossier() = default;
    // Any thread; returns once the opener is started, without waiting for
    // the file manager. The error is the cause.
    virtual Resultat<void> ouvrir(const std::filesystem::path& dossier) = 0;
};

// The desktop's opener (xdg-open), started without a shell.
std::unique_ptr<OuvertureDossier> creer_ouverture_dossier();

}  // namespace pixomare
