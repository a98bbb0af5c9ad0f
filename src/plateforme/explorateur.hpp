#pragma once

#include <filesystem>
#include <memory>

#include "commun/resultat.hpp"

namespace pixomare {

// The desktop's file manager.
class Explorateur {
public:
    virtual ~Explorateur() = default;
    // Opens the folder of an existing file with that file selected, or at
    // least that folder. Blocking (up to a few seconds while the file manager
    // starts); any thread. The error is the cause (a missing file included).
    virtual Resultat<void> montrer_fichier(const std::filesystem::path& chemin) = 0;
};

// The freedesktop file-manager service on the session bus, else xdg-open.
std::unique_ptr<Explorateur> creer_explorateur();

}  // namespace pixomare
