#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "commun/resultat.hpp"
#include "plateforme/dossiers.hpp"
#include "plateforme/base.hpp"

namespace pixomare {

class Application;

struct BaseOuverte {
    std::filesystem::path dossier_donnees;
    Base base;
};

// The data folder of an identifier, created with its parents.
Resultat<std::filesystem::path> preparer_dossier_donnees(const DossiersConnus& dossiers, std::string_view identifiant);

// Where per-session files live: the session's runtime folder, or the data
// folder when the session has none.
Resultat<std::filesystem::path> dossier_de_session(const DossiersConnus& dossiers, std::string_view identifiant);

// Opens (or creates) pixomare.db in the data folder, WAL, 5 s busy timeout.
Resultat<BaseOuverte> ouvrir_base(const std::filesystem::path& dossier_donnees);

// Only the fixed names `captures` and `captures_fts` are ever passed as table.
Resultat<bool> colonne_existe(Base& base, std::string_view table, std::string_view colonne);

// The caller holds the database lock. Absent key: "".
Resultat<std::string> lire_reglage(Base& base, std::string_view cle);
Resultat<void> ecrire_reglage(Base& base, std::string_view cle, std::string_view valeur);

// The same, each under its own hold of the database lock of `AppState`; a
// poisoned lock answers "La base locale est dans un état incohérent.".
Resultat<std::string> lire_reglage(Application& app, std::string_view cle);
Resultat<void> ecrire_reglage(Application& app, std::string_view cle, std::string_view valeur);

}  // namespace pixomare
