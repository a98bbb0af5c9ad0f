#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "commun/resultat.hpp"

namespace pixomare {

// The files a move of the captures folder carries, relative to it, in path
// order: everything below its month folders ("2026-12") and its
// `corbeille`, at any depth. Files at the top and other folders stay. A
// link to a folder is never entered, at any depth: a cycle or a folder
// outside is neither carried nor, later, emptied. A missing folder gives
// no file; "Lecture de {p} impossible : {e}" otherwise.
Resultat<std::vector<std::filesystem::path>> lister_fichiers_dossier(const std::filesystem::path& dossier);

// The path with every link resolved, as far as it exists; the part that
// does not exist yet is joined as written.
std::filesystem::path normaliser_chemin(const std::filesystem::path& chemin);

// Refuses a target that is the current folder, lies inside it or holds it,
// or already holds a file of the same relative path.
Resultat<void> verifier_dossier_cible(const std::filesystem::path& actuel, const std::filesystem::path& cible,
                                      const std::vector<std::filesystem::path>& fichiers);

// Removes each root/file, then each folder these leave empty, up to (not
// including) the root. Returns how many files were not removed (a missing
// one counts).
std::size_t supprimer_fichiers_listes(const std::filesystem::path& racine,
                                      const std::vector<std::filesystem::path>& fichiers);

struct EchecCopie {
    std::string cause;
    bool existe_deja = false;  // the copy's path was taken: nothing was written
};

// Copies one file into a new file, never over an existing one; the number
// of bytes copied.
using CopieFichier = std::function<std::expected<uint64_t, EchecCopie>(const std::filesystem::path& source,
                                                                       const std::filesystem::path& copie)>;
std::expected<uint64_t, EchecCopie> copier_fichier(const std::filesystem::path& source,
                                                   const std::filesystem::path& copie);

}  // namespace pixomare
