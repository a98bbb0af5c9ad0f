/*
 * Lays the database schema in three steps: create the three tables if absent, add each later
 * `captures` column that `colonne_existe` does not find, then rebuild the search index when
 * `captures_fts` lacks `texte`. Every step skips what already exists, so the function can run on
 * each start against a new or an older database. It stops at the first failing statement,
 * returning the database's message behind a prefix that names the step.
 */
#include "application/schema.hpp"

#include "captures/index_recherche.hpp"
#include "contexte/reglages.hpp"

namespace pixomare {
namespace {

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

struct Migration {
    const char* colonne;
    const char* instruction;
    const char* erreur;
};

// Run in list order, so on a new database the added columns follow in this order after the
// original `captures` columns.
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
    // `SCHEMA` holds several statements in one text, so `executer` must run them all. A failure in
    // any one of them fails the whole step.
    if (auto r = base.executer(SCHEMA); !r) return Erreur("Schéma de la base impossible à poser : " + r.error());
    // Each ALTER stands alone: a start that stops half-way keeps what it added.
    for (const auto& m : MIGRATIONS) {
        if (PIX_ESSAYER(colonne_existe(base, "captures", m.colonne))) continue;
        if (auto r = base.executer(m.instruction); !r) return Erreur(m.erreur + r.error());
    }
    // The rebuild runs only after all columns exist, since it follows the migrations.
    if (!PIX_ESSAYER(colonne_existe(base, "captures_fts", "texte"))) PIX_VERIFIER(refaire_index_recherche(base));
    return {};
}

}  // namespace pixomare
