#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "commun/resultat.hpp"

namespace pixomare {

// The desktop's folder-picking dialog.
class ChoixDossier {
public:
    // The picked folder, nullopt when the user cancels, or the cause when
    // the picked item is not a local path.
    using Fin = std::function<void(Resultat<std::optional<std::filesystem::path>>)>;

    virtual ~ChoixDossier() = default;
    // Main thread only. Shows the dialog, owned by the window of that label
    // when it is given and found, and returns at once; `fin` runs exactly
    // once, on the main thread, when the user answers or the dialog goes.
    virtual void choisir(const std::string& titre, const std::optional<std::string>& proprietaire, Fin fin) = 0;
};

}  // namespace pixomare
