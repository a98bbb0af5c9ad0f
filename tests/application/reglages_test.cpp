#include "application/schema.hpp"
#include "contexte/reglages.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "outils/dossier_temp.hpp"

using namespace pixomare;

namespace {

// Raw access to the file, the way an older program version left it.
struct Brut {
    // Left public so a test can call sqlite3_exec itself when it expects a statement to fail, as
    // the scene-name check does.
    sqlite3* db = nullptr;
    explicit Brut(const std::filesystem::path& p) { sqlite3_open(p.c_str(), &db); }
    ~Brut() { sqlite3_close(db); }
    // Fails the test with SQLite's own message when a statement is rejected; an ASSERT inside a
    // void helper only leaves the helper, so the calling test carries on.
    void exec(const std::string& sql) {
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
    std::vector<std::string> colonnes(const std::string& table) {
        std::vector<std::string> v;
        sqlite3_stmt* s;
        sqlite3_prepare_v2(db, ("SELECT name FROM pragma_table_info('" + table + "')").c_str(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) v.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return v;
    }
    // First column of the first row as text; the two markers separate "no row at all" from a SQL
    // NULL, so a test can tell them apart.
    std::string texte(const std::string& sql) {
        sqlite3_stmt* s;
        std::string r = "<aucune ligne>";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
        if (sqlite3_step(s) == SQLITE_ROW)
            r = sqlite3_column_text(s, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "<null>";
        sqlite3_finalize(s);
        return r;
    }
};

// The full captures column list in the order poser_schema must leave it, for a new base and an
// upgraded one alike.
const std::vector<std::string> DIX_SEPT = {"id",        "cree_le", "modifie_le", "fichier",     "largeur",    "hauteur",
                                           "ecran",     "echelle", "fenetre",    "application", "note",       "formes",
                                           "recadrage", "fond",    "texte",      "duree_ms",    "orientation"};

// captures without its last five columns; the upgrade test adds recadrage by hand to show an
// existing column is kept and the other four still land in order after it.
const char* ANCIEN_SCHEMA =
    "CREATE TABLE captures (id INTEGER PRIMARY KEY AUTOINCREMENT, cree_le TEXT NOT NULL, modifie_le TEXT NOT NULL,"
    " fichier TEXT NOT NULL, largeur INTEGER NOT NULL, hauteur INTEGER NOT NULL, ecran TEXT NOT NULL DEFAULT '',"
    " echelle REAL NOT NULL DEFAULT 1, fenetre TEXT NOT NULL DEFAULT '', application TEXT NOT NULL DEFAULT '',"
    " note TEXT NOT NULL DEFAULT '', formes TEXT NOT NULL DEFAULT '[]');";

}  // namespace

TEST(Schema, BaseNeuve) {
    test::DossierTemp d;
    auto o = ouvrir_base(d.chemin());
    ASSERT_TRUE(o) << o.error();
    ASSERT_TRUE(poser_schema(o->base));
    Brut b(d / "pixomare.db");
    EXPECT_EQ(b.colonnes("captures"), DIX_SEPT);
    EXPECT_EQ(b.colonnes("reglages"), (std::vector<std::string>{"cle", "valeur"}));
    EXPECT_EQ(b.colonnes("scenes"), (std::vector<std::string>{"id", "nom", "donnees", "maj"}));
    // The search index carries the recognised text as a fifth column.
    EXPECT_EQ(b.colonnes("captures_fts"),
              (std::vector<std::string>{"note", "fenetre", "application", "jour", "texte"}));
    // Accents are folded by the tokenizer, so a search typed without diacritics matches accented
    // notes.
    EXPECT_NE(b.texte("SELECT sql FROM sqlite_master WHERE name = 'captures_fts'")
                  .find("tokenize = 'unicode61 remove_diacritics 2'"),
              std::string::npos);
    EXPECT_EQ(b.texte("PRAGMA journal_mode"), "wal");
    // Only explicitly created indexes count: automatic ones from UNIQUE or PRIMARY KEY constraints
    // have a NULL sql.
    EXPECT_EQ(b.texte("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"), "0");
    // Only ASCII case is ignored in scene names.
    b.exec("INSERT INTO scenes (nom, donnees, maj) VALUES ('Été', '{}', ''), ('éTé', '{}', '')");
    // 'eTe' and 'EtE' differ only in ASCII case, so the unique scene name rejects the pair,
    // whereas 'Été' and 'éTé' above went in because their accented letters are not folded.
    EXPECT_NE(sqlite3_exec(b.db, "INSERT INTO scenes (nom, donnees, maj) VALUES ('eTe', '{}', ''), ('EtE', '{}', '')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
}

TEST(Schema, AncienneBaseRecoitLesColonnesManquantesDansLOrdre) {
    test::DossierTemp d;
    {
        Brut b(d / "pixomare.db");
        b.exec(ANCIEN_SCHEMA);
        b.exec("ALTER TABLE captures ADD COLUMN recadrage TEXT");
        b.exec(
            "INSERT INTO captures (cree_le, modifie_le, fichier, largeur, hauteur, note)"
            " VALUES ('2025-03-07T10:00:00', '2025-03-07T10:00:00', 'a.png', 3, 2, 'facture')");
        // An index from before the recognised text was indexed.
        b.exec("CREATE VIRTUAL TABLE captures_fts USING fts5(note, fenetre, application, jour)");
    }
    auto o = ouvrir_base(d.chemin());
    ASSERT_TRUE(o);
    ASSERT_TRUE(poser_schema(o->base));
    Brut b(d / "pixomare.db");
    EXPECT_EQ(b.colonnes("captures"), DIX_SEPT);
    // The added columns read as NULL except orientation, which reads 0, so it comes with a
    // default.
    EXPECT_EQ(b.texte("SELECT quote(fond) || quote(texte) || quote(duree_ms) || orientation FROM captures"),
              "NULLNULLNULL0");
    // The rebuilt index fills jour from the row's creation time, written in several forms, and
    // texte as empty for the existing row.
    EXPECT_EQ(b.texte("SELECT jour || '|' || texte FROM captures_fts WHERE rowid = 1"),
              "2025-03-07 07/03/2025 mars 2025|");
    // A prefix search on the old note finds the row, so the rebuild copied existing notes into the
    // new index.
    EXPECT_EQ(b.texte("SELECT rowid FROM captures_fts WHERE captures_fts MATCH 'factur*'"), "1");
}

TEST(Schema, BaseAJourNeChangePlusRien) {
    test::DossierTemp d;
    auto o = ouvrir_base(d.chemin());
    ASSERT_TRUE(poser_schema(o->base));
    Brut b(d / "pixomare.db");
    // schema_version rises on any schema change, so the same value after a second poser_schema
    // shows it altered nothing.
    const auto version = b.texte("PRAGMA schema_version");
    ASSERT_TRUE(poser_schema(o->base));
    EXPECT_EQ(b.texte("PRAGMA schema_version"), version);
}

TEST(Schema, ReconstructionRateeLaisseLAncienIndex) {
    test::DossierTemp d;
    {
        Brut b(d / "pixomare.db");
        b.exec(ANCIEN_SCHEMA);
        // A note stored as a blob cannot be read as text: the rebuild fails.
        b.exec(
            "INSERT INTO captures (cree_le, modifie_le, fichier, largeur, hauteur, note) VALUES ('x', 'x', 'a.png', 1, "
            "1, X'00')");
        b.exec("CREATE VIRTUAL TABLE captures_fts USING fts5(note, fenetre, application, jour)");
        // A row only the old index holds, to show that index survives the failed rebuild
        // untouched.
        b.exec("INSERT INTO captures_fts (rowid, note) VALUES (1, 'ancien')");
    }
    auto o = ouvrir_base(d.chemin());
    ASSERT_TRUE(o);
    auto r = poser_schema(o->base);
    ASSERT_FALSE(r);
    // rfind from position 0 checks that the message starts with this prefix.
    EXPECT_EQ(r.error().rfind("Index de recherche impossible à refaire : ", 0), 0u) << r.error();
    Brut b(d / "pixomare.db");
    EXPECT_EQ(b.colonnes("captures_fts"), (std::vector<std::string>{"note", "fenetre", "application", "jour"}));
    EXPECT_EQ(b.texte("SELECT note FROM captures_fts WHERE rowid = 1"), "ancien");
}

TEST(Reglages, LectureEcriture) {
    test::DossierTemp d;
    auto o = ouvrir_base(d.chemin());
    ASSERT_TRUE(poser_schema(o->base));
    // An absent key reads as an empty string, not as an error.
    EXPECT_EQ(*lire_reglage(o->base, "vignettes"), "");
    ASSERT_TRUE(ecrire_reglage(o->base, "vignettes", "1"));
    // A second write to the same key replaces the value instead of adding a row.
    ASSERT_TRUE(ecrire_reglage(o->base, "vignettes", "0"));
    EXPECT_EQ(*lire_reglage(o->base, "vignettes"), "0");
    // A key containing a quote and SQL is stored and read back as written; the count of two rows
    // below also shows the table was not dropped.
    ASSERT_TRUE(ecrire_reglage(o->base, "k'; DROP TABLE reglages; --", "v"));
    EXPECT_EQ(*lire_reglage(o->base, "k'; DROP TABLE reglages; --"), "v");
    Brut b(d / "pixomare.db");
    EXPECT_EQ(b.texte("SELECT COUNT(*) FROM reglages"), "2");
}

TEST(Reglages, ErreurNommeLaCle) {
    test::DossierTemp d;
    auto o = ouvrir_base(d.chemin());
    // No schema: the table is missing.
    auto r = lire_reglage(o->base, "vignettes");
    // Without poser_schema the settings table does not exist, so reading and writing both fail
    // with a message that starts by naming the key.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().rfind("Lecture du réglage vignettes impossible : ", 0), 0u);
    auto w = ecrire_reglage(o->base, "vignettes", "1");
    EXPECT_EQ(w.error().rfind("Écriture du réglage vignettes impossible : ", 0), 0u);
}
