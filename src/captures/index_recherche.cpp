/*
 * Rebuilds the captures_fts full-text table and turns creation timestamps into searchable date
 * words. remplir drops and recreates the table, copies every captures row into memory, then
 * inserts each one with the rowid set to its capture id. refaire_index_recherche runs that inside
 * one transaction, so a failed rebuild is rolled back with the rest of the transaction.
 */
#include "captures/index_recherche.hpp"

#include <cstdio>
#include <vector>

namespace pixomare {
namespace {

// Indexed by month number minus one; the accented names match unaccented searches through the
// tokenizer's diacritic removal.
constexpr const char* MOIS[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

// With remove_diacritics 2, unicode61 folds accents, so "fevrier" and "aout" match the month words
// written by texte_jour.
constexpr const char* CREATION_INDEX =
    "DROP TABLE IF EXISTS captures_fts; "
    "CREATE VIRTUAL TABLE captures_fts USING fts5(\n"
    "    note,\n"
    "    fenetre,\n"
    "    application,\n"
    "    jour,\n"
    "    texte,\n"
    "    tokenize = 'unicode61 remove_diacritics 2'\n"
    ");";

struct LigneIndex {
    int64_t id;
    std::string note, fenetre, application, cree_le;
    std::optional<std::string> texte;
};

Resultat<void> remplir(Base& base) {
    PIX_VERIFIER(base.executer(CREATION_INDEX));
    // All rows are read and the read statement's block is closed before the first insert into the
    // same database.
    std::vector<LigneIndex> lignes;
    {
        auto lecture =
            PIX_ESSAYER(base.preparer("SELECT id, note, fenetre, application, cree_le, texte FROM captures"));
        while (PIX_ESSAYER(lecture.pas())) {
            // Every row is checked with the same type codes that liste_json names: 1 for an
            // integer and 3 for text. The first row whose note, fenetre, application or cree_le is
            // not text aborts the whole rebuild.
            for (int c = 1; c <= 4; ++c)
                if (lecture.genre(c) != 3) return Erreur("colonne " + std::to_string(c) + " illisible");
            if (lecture.genre(0) != 1) return Erreur("identifiant illisible");
            // A NULL texte marks a capture not yet read; it is indexed as an empty string and
            // filled in later.
            if (!lecture.est_nul(5) && lecture.genre(5) != 3) return Erreur("texte illisible");
            lignes.push_back({lecture.entier(0), lecture.texte(1), lecture.texte(2), lecture.texte(3), lecture.texte(4),
                              lecture.texte_ou_nul(5)});
        }
    }
    auto insertion = PIX_ESSAYER(base.preparer(
        "INSERT INTO captures_fts (rowid, note, fenetre, application, jour, texte) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    for (const auto& l : lignes) {
        insertion.lier(1, l.id).lier(2, l.note).lier(3, l.fenetre).lier(4, l.application);
        insertion.lier(5, jour_de_cree_le(l.cree_le)).lier(6, l.texte.value_or(""));
        PIX_VERIFIER(insertion.executer());
        // Resets the prepared statement so that it can be run again with the next row's values.
        insertion.reinitialiser();
    }
    return {};
}

}  // namespace

std::string texte_jour(std::chrono::year_month_day date) {
    const int a = static_cast<int>(date.year());
    const unsigned m = static_cast<unsigned>(date.month());
    const unsigned j = static_cast<unsigned>(date.day());
    char tampon[64];
    // For 2025-03-07 this gives "2025-03-07 07/03/2025 " plus "mars 2025", so a search by date
    // matches ISO, day-first or month-name queries.
    std::snprintf(tampon, sizeof tampon, "%04d-%02u-%02u %02u/%02u/%04d ", a, m, j, j, m, a);
    return std::string(tampon) + MOIS[m - 1] + " " + std::to_string(a);
}

std::string jour_de_cree_le(std::string_view cree_le) {
    if (cree_le.size() < 10) return {};
    const std::string_view d = cree_le.substr(0, 10);
    // The tenth byte must end a character: the eleventh may not continue one.
    if (cree_le.size() > 10 && (static_cast<unsigned char>(cree_le[10]) & 0xC0) == 0x80) return {};
    const auto chiffres = [&](size_t debut, size_t n, int& v) {
        v = 0;
        for (size_t i = debut; i < debut + n; ++i) {
            if (d[i] < '0' || d[i] > '9') return false;
            v = v * 10 + (d[i] - '0');
        }
        return true;
    };
    int a, m, j;
    // The dashes must sit exactly at offsets 4 and 7 and every other byte must be a digit, so
    // "2025-3-07" answers "".
    if (d[4] != '-' || d[7] != '-' || !chiffres(0, 4, a) || !chiffres(5, 2, m) || !chiffres(8, 2, j)) return {};
    const std::chrono::year_month_day date{std::chrono::year(a), std::chrono::month(static_cast<unsigned>(m)),
                                           std::chrono::day(static_cast<unsigned>(j))};
    // Rejects dates that are well formed but do not exist, such as 2025-02-30 or month 13.
    if (!date.ok()) return {};
    return texte_jour(date);
}

Resultat<void> refaire_index_recherche(Base& base) {
    const auto echec = [](const std::string& e) { return Erreur("Index de recherche impossible à refaire : " + e); };
    auto transaction = Transaction::commencer(base);
    if (!transaction) return echec(transaction.error());
    if (auto r = remplir(base); !r) return echec(r.error());  // the transaction rolls back
    if (auto r = transaction->valider(); !r) return echec(r.error());
    return {};
}

}  // namespace pixomare
