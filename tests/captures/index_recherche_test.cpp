/*
 * Tests the day words put into the search index and the full rebuild of the captures_fts table.
 * texte_jour writes one calendar date in three spellings: ISO, day/month/year, and French month
 * name with year. jour_de_cree_le applies texte_jour to the date at the start of a cree_le stamp,
 * and returns an empty string when that date is malformed or does not exist.
 * refaire_index_recherche refills captures_fts from the captures table.
 */
#include "captures/index_recherche.hpp"

#include <gtest/gtest.h>

#include "application/schema.hpp"
#include "contexte/reglages.hpp"
#include "outils/dossier_temp.hpp"

using namespace pixomare;
using namespace std::chrono;

TEST(IndexRecherche, MotsDuJour) {
    EXPECT_EQ(texte_jour(year(2025) / March / 7), "2025-03-07 07/03/2025 mars 2025");
    EXPECT_EQ(texte_jour(year(2024) / August / 31), "2024-08-31 31/08/2024 août 2024");
    EXPECT_EQ(texte_jour(year(2023) / December / 1), "2023-12-01 01/12/2023 décembre 2023");

    // Only the first ten bytes matter. "2024-02-29" is a real leap day, while 2025-02-29 and month
    // 13 give an empty string.
    struct Cas {
        const char* cree_le;
        const char* jour;
    } cas[] = {
        {"2025-02-01T10:00:00", "2025-02-01 01/02/2025 février 2025"},
        {"2024-02-29", "2024-02-29 29/02/2024 février 2024"},
        {"2025-02-29T00:00:00", ""},  // no such day
        {"2025-13-01T00:00:00", ""},
        {"2025-03-0", ""},  // too short
        {"2025/03/07T00", ""},
        {"2025-03-07\x80", ""},  // the tenth byte does not end a character
        {"2025-03-07", "2025-03-07 07/03/2025 mars 2025"},
    };
    for (const auto& c : cas) EXPECT_EQ(jour_de_cree_le(c.cree_le), c.jour) << c.cree_le;
}

// The stored jour is derived from cree_le. A cree_le of "court" yields an empty jour, and a NULL
// texte is written to the index as an empty string, not NULL.
TEST(IndexRecherche, ReconstructionSurBaseVideEtPleine) {
    test::DossierTemp d;
    auto o = ouvrir_base(d.chemin());
    ASSERT_TRUE(poser_schema(o->base));
    ASSERT_TRUE(refaire_index_recherche(o->base));  // empty captures: fine

    ASSERT_TRUE(o->base.executer(
        "INSERT INTO captures (cree_le, modifie_le, fichier, largeur, hauteur, fenetre, note, texte) VALUES"
        " ('2025-08-01T09:00:00', 'x', 'a.png', 1, 1, 'Été', '', NULL),"
        " ('court', 'x', 'b.png', 1, 1, '', 'n', 'lu')"));
    ASSERT_TRUE(refaire_index_recherche(o->base));
    auto q = o->base.preparer("SELECT rowid, jour, texte FROM captures_fts ORDER BY rowid");
    ASSERT_TRUE(q);
    ASSERT_TRUE(*q->pas());
    EXPECT_EQ(q->texte(1), "2025-08-01 01/08/2025 août 2025");
    EXPECT_EQ(q->texte_ou_nul(2), std::optional<std::string>(""));
    ASSERT_TRUE(*q->pas());
    EXPECT_EQ(q->texte(1), "");
    EXPECT_EQ(q->texte(2), "lu");
}
