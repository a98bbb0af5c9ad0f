#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "commun/resultat.hpp"
#include "plateforme/base.hpp"

namespace pixomare {

struct BilanInachevees {
    // Files of a capture that never got its row, now in `corbeille`.
    std::vector<std::filesystem::path> mises_a_la_corbeille;
    // Temporary files of a write cut short, removed.
    std::vector<std::filesystem::path> provisoires_effaces;
    // "capture {id} : {p} manquant", one per missing file; the rows stay.
    std::vector<std::string> manquants;
    // Files that could not be moved or removed, with the cause.
    std::vector<std::string> echecs;
};

// True for "20261214-201530-123.png" and its siblings (".rendu.png",
// ".vignette.png", ".souris.json", ".gif"): the names the library writes.
bool est_nom_de_capture(std::string_view nom);

// What a crash may have left in the captures folder, sorted out before any
// capture is stored: a store writes its files before its row, so a file of
// our naming in a month folder with no row is an unfinished store and goes
// to `corbeille` (nothing is deleted); a temporary file of ours is a write
// cut short and is removed. A row whose files are missing is only reported:
// its data (note, title, shapes) is the user's. Runs before any writer.
Resultat<BilanInachevees> ranger_captures_inachevees(Base& base, const std::filesystem::path& dossier);

}  // namespace pixomare
