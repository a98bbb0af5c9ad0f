/*
 * Prepares the per-user data folder, opens and checks the SQLite database file inside it, lays its
 * tables and later columns, and reads or writes key/value settings. Set-up is expected to call
 * `preparer_dossier_donnees`, then `ouvrir_base`, then `poser_schema`, each stopping at the first
 * failure with a message naming the path. The settings functions come in two layers. The `Base&`
 * ones run one statement on a base the caller already holds. The `Application&` ones take the lock
 * on the base kept in `AppState` for that single call.
 */
#include "application/reglages.hpp"

#include <system_error>

#include "application/app_state.hpp"
#include "application/application.hpp"
#include "captures/index_recherche.hpp"
#include "commun/cause_systeme.hpp"
#include "plateforme/fichier_provisoire.hpp"

namespace pixomare {

// An existing folder is not an error, since `create_directories` then creates nothing and leaves
// `e` clear. Only a missing data root or a failed creation ends here.
Resultat<std::filesystem::path> preparer_dossier_donnees(const DossiersConnus& dossiers, std::string_view identifiant) {
    const auto racine = dossiers.donnees();
    if (!racine) return Erreur("Dossier des données de l'utilisateur introuvable.");
    // The identifier is added as one component below the root, e.g. root `R` and identifier `x`
    // give `R/x`.
    const auto dossier = *racine / std::string(identifiant);
    std::error_code e;
    std::filesystem::create_directories(dossier, e);
    if (e) return Echec("Création du dossier " + dossier.string(), cause_systeme(e));
    return dossier;
}

// The platform's runtime folder wins when it exists. Otherwise the data folder is used and created
// if missing.
Resultat<std::filesystem::path> dossier_de_session(const DossiersConnus& dossiers, std::string_view identifiant) {
    if (auto execution = dossiers.execution()) return *execution;
    return preparer_dossier_donnees(dossiers, identifiant);
}

// Every check is a read, done before the one write (the journal mode), and each failure is
// reported through `refus` with the database path in the message.
Resultat<BaseOuverte> ouvrir_base(const std::filesystem::path& dossier_donnees) {
    const auto chemin = dossier_donnees / "pixomare.db";
    const auto refus = [&](const std::string& cause) { return Erreur("Base " + chemin.string() + " impossible à ouvrir : " + cause); };
    // The database and its journal need a folder that takes new files;
    // without one every capture would fail later.
    if (auto r = essayer_ecriture_dossier(dossier_donnees); !r)
        return refus("le dossier " + dossier_donnees.string() + " refuse l'écriture : " + cause_systeme(r.error().code));
    auto base = Base::ouvrir(chemin);
    if (!base) return refus(base.error());
    // A read-only open would pass the integrity and index reads below, and then fail on the first
    // write.
    if (base->lecture_seule()) return refus("le fichier " + chemin.string() + " est en lecture seule.");
    // Both checks before anything is written: a damaged file stays as found.
    if (auto r = base->verifier_integrite(); !r) return refus(r.error());
    if (auto r = base->verifier_index_plein_texte("captures_fts"); !r) return refus(r.error());
    // The mode reported back is ignored; only a failing statement counts.
    if (auto r = base->executer("PRAGMA journal_mode = WAL"); !r) return Echec("Mode WAL", r.error());
    // The folder travels with the open handle, moved out of the result.
    return BaseOuverte{dossier_donnees, std::move(*base)};
}

namespace {

// `CREATE TABLE IF NOT EXISTS` leaves an existing table untouched. Columns added to `captures`
// later are therefore not listed here but in `MIGRATIONS`, so new and old databases end with the
// same columns.
constexpr const char* SCHEMA =
    "CREATE TABLE IF NOT EXISTS reglages (\n"
    "    cle TEXT PRIMARY KEY,\n"
    "    valeur TEXT NOT NULL\n"
    ");\n"
    "CREATE TABLE IF NOT EXISTS captures (\n"
    "    id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "    cree_le TEXT NOT NULL,\n"
    "    modifie_le TEXT NOT NULL,\n"
    "    fichier TEXT NOT NULL,\n"
    "    largeur INTEGER NOT NULL,\n"
    "    hauteur INTEGER NOT NULL,\n"
    "    ecran TEXT NOT NULL DEFAULT '',\n"
    "    echelle REAL NOT NULL DEFAULT 1,\n"
    "    fenetre TEXT NOT NULL DEFAULT '',\n"
    "    application TEXT NOT NULL DEFAULT '',\n"
    "    note TEXT NOT NULL DEFAULT '',\n"
    "    formes TEXT NOT NULL DEFAULT '[]'\n"
    ");\n"
    "CREATE TABLE IF NOT EXISTS scenes (\n"
    "    id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "    nom TEXT NOT NULL UNIQUE COLLATE NOCASE,\n"
    "    donnees TEXT NOT NULL,\n"
    "    maj TEXT NOT NULL\n"
    ");";

// A column to check, the statement that adds it, and the prefix put before the database's message
// when that statement fails.
struct Migration {
    const char* colonne;
    const char* instruction;
    const char* erreur;
};

// SQLite refuses `ADD COLUMN ... NOT NULL` without a non-null default, hence `DEFAULT 0` on
// `orientation`. Existing rows get that default.
constexpr Migration MIGRATIONS[] = {
    {"recadrage", "ALTER TABLE captures ADD COLUMN recadrage TEXT", "Colonne du recadrage impossible à poser : "},
    {"fond", "ALTER TABLE captures ADD COLUMN fond TEXT", "Colonne du fond impossible à poser : "},
    {"texte", "ALTER TABLE captures ADD COLUMN texte TEXT", "Colonne du texte impossible à poser : "},
    {"duree_ms", "ALTER TABLE captures ADD COLUMN duree_ms INTEGER", "Colonne de la durée impossible à poser : "},
    {"orientation", "ALTER TABLE captures ADD COLUMN orientation INTEGER NOT NULL DEFAULT 0",
     "Colonne de l'orientation impossible à poser : "},
};

}  // namespace

Resultat<void> poser_schema(Base& base) {
    if (auto r = base.executer(SCHEMA); !r) return Erreur("Schéma de la base impossible à poser : " + r.error());
    // Each ALTER stands alone: a start that stops half-way keeps what it added.
    for (const auto& m : MIGRATIONS) {
        // Present columns are skipped, so running this on every start only adds what is missing.
        if (PIX_ESSAYER(colonne_existe(base, "captures", m.colonne))) continue;
        if (auto r = base.executer(m.instruction); !r) return Erreur(m.erreur + r.error());
    }
    // The index is rebuilt only when `captures_fts` has no `texte` column.
    if (!PIX_ESSAYER(colonne_existe(base, "captures_fts", "texte"))) PIX_VERIFIER(refaire_index_recherche(base));
    return {};
}

Resultat<bool> colonne_existe(Base& base, std::string_view table, std::string_view colonne) {
    const std::string sql = "SELECT COUNT(*) > 0 FROM pragma_table_info('" + std::string(table) + "') WHERE name = ?1";
    auto requete = base.preparer(sql);
    if (!requete) return Echec("Lecture du schéma", requete.error());
    requete->lier(1, colonne);
    auto ligne = requete->pas();
    if (!ligne) return Echec("Lecture du schéma", ligne.error());
    // The count query returns one row; the check on `*ligne` still keeps a missing row as false.
    return *ligne && requete->entier(0) != 0;
}

Resultat<std::string> lire_reglage(Base& base, std::string_view cle) {
    const auto echec = [&](const std::string& e) { return Erreur("Lecture du réglage " + std::string(cle) + " impossible : " + e); };
    auto requete = base.preparer("SELECT valeur FROM reglages WHERE cle = ?1");
    if (!requete) return echec(requete.error());
    requete->lier(1, cle);
    auto ligne = requete->pas();
    if (!ligne) return echec(ligne.error());
    // A missing key reads as an empty string, the same as a stored empty value.
    if (!*ligne) return std::string();
    return requete->texte(0);
}

Resultat<void> ecrire_reglage(Base& base, std::string_view cle, std::string_view valeur) {
    const auto echec = [&](const std::string& e) { return Erreur("Écriture du réglage " + std::string(cle) + " impossible : " + e); };
    // One upsert statement: writing `a`=`1` then `a`=`2` leaves a single row holding `2`.
    auto requete = base.preparer(
        "INSERT INTO reglages (cle, valeur) VALUES (?1, ?2) ON CONFLICT(cle) DO UPDATE SET valeur = excluded.valeur");
    if (!requete) return echec(requete.error());
    requete->lier(1, cle).lier(2, valeur);
    if (auto r = requete->executer(); !r) return echec(r.error());
    return {};
}

Resultat<std::string> lire_reglage(Application& app, std::string_view cle) {
    // When the lock yields nothing, the call fails with `BASE_INCOHERENTE` and the base is not
    // touched.
    auto base = app.etat<AppState>().base.verrouiller();
    if (!base) return Erreur(BASE_INCOHERENTE);
    return lire_reglage(**base, cle);
}

Resultat<void> ecrire_reglage(Application& app, std::string_view cle, std::string_view valeur) {
    auto base = app.etat<AppState>().base.verrouiller();
    if (!base) return Erreur(BASE_INCOHERENTE);
    return ecrire_reglage(**base, cle, valeur);
}

}  // namespace pixomare
