/*
 * Lists captures from the database, either all of them or those matching a full-text search, and
 * rewrites a capture's title or note. A search is cut into words, each turned into a quoted prefix
 * term, and the joined text is bound to MATCH. parcourir_captures holds the database lock for the
 * whole query and hands each row to a callback. One callback builds Capture values and another
 * writes JSON straight into a string. ecrire_colonne serves both title and note through a table of
 * their SQL texts and error labels.
 */
#include "captures/recherche.hpp"

#include "contexte/app_state.hpp"
#include "contexte/application.hpp"
#include "captures/dossier_captures.hpp"
#include "captures/liste_json.hpp"
#include "commun/texte.hpp"

namespace pixomare {
namespace {

// The two UPDATE statements for one column, on the captures row and on its captures_fts row, with
// the error labels used when each step fails.
struct TextesColonne {
    const char* captures;
    const char* index;
    const char* enregistrement;
    const char* indexation;
};

constexpr TextesColonne TITRE = {"UPDATE captures SET fenetre = ?1 WHERE id = ?2",
                                 "UPDATE captures_fts SET fenetre = ?1 WHERE rowid = ?2", "Enregistrement du titre",
                                 "Indexation du titre"};
constexpr TextesColonne NOTE = {"UPDATE captures SET note = ?1 WHERE id = ?2",
                                "UPDATE captures_fts SET note = ?1 WHERE rowid = ?2", "Enregistrement de la note",
                                "Indexation de la note"};

// Keeps the database lock and one transaction across both updates, so valider is reached only
// after the row and its index row have both been written.
Resultat<void> ecrire_colonne(Application& app, int64_t id, std::string_view valeur, const TextesColonne& t) {
    auto base = app.etat<AppState>().base.verrouiller();
    if (!base) return Erreur(BASE_INCOHERENTE);
    Base& b = **base;
    auto transaction = Transaction::commencer(b);
    if (!transaction) return Echec("Transaction", transaction.error());
    {
        auto r = b.preparer(t.captures);
        if (!r) return Echec(t.enregistrement, r.error());
        r->lier(1, valeur).lier(2, id);
        if (auto e = r->executer(); !e) return Echec(t.enregistrement, e.error());
    }
    // An update that changed no row means no capture has this id, so the index is left alone and
    // the error names the id.
    if (b.changements() == 0) return Erreur("Capture " + std::to_string(id) + " introuvable.");
    {
        auto r = b.preparer(t.index);
        if (!r) return Echec(t.indexation, r.error());
        r->lier(1, valeur).lier(2, id);
        if (auto e = r->executer(); !e) return Echec(t.indexation, e.error());
    }
    if (auto e = transaction->valider(); !e) return Echec(t.enregistrement, e.error());
    return {};
}

}  // namespace

// Doubles every double quote inside the word, the FTS5 way of escaping a quote within a quoted
// string, then closes with "* to make the phrase a prefix. Example: a"b becomes "a""b"*.
std::string terme_recherche(std::string_view mot) {
    std::string terme = "\"";
    for (char c : mot) {
        if (c == '"') terme.push_back('"');
        terme.push_back(c);
    }
    terme += "\"*";
    return terme;
}

// Terms are separated by single spaces, which FTS5 reads as an implicit AND. For the words chat
// and noir the text is "chat"* "noir"*. With no words it is "", which the listing reads as no
// filter.
std::string texte_recherche(std::string_view recherche) {
    std::string texte;
    for (const auto& mot : decouper_mots(recherche)) {
        if (!texte.empty()) texte.push_back(' ');
        texte += terme_recherche(mot);
    }
    return texte;
}

namespace {

// Runs the listing's query and hands each row to lire, under the database lock.
template <class Lire>
Resultat<void> parcourir_captures(Application& app, const std::optional<std::string>& recherche, Lire&& lire) {
    // Every failure of the listing is reported under the same label.
    const auto echec = [](const std::string& e) { return Echec("Lecture des captures", e); };
    auto base = app.etat<AppState>().base.verrouiller();
    if (!base) return Erreur(BASE_INCOHERENTE);
    // An absent search and a search with no words both give an empty match and the unfiltered
    // query.
    const std::string match = texte_recherche(recherche.value_or(""));
    const std::string colonnes = std::string("SELECT ") + COLONNES_CAPTURE;
    // The filtered query joins each capture to its index row by rowid = id. Both queries return
    // the highest id first.
    auto requete = match.empty() ? (*base)->preparer(colonnes + " FROM captures c ORDER BY c.id DESC")
                                 : (*base)->preparer(colonnes +
                                                     " FROM captures c JOIN captures_fts f ON f.rowid = c.id\n"
                                                     "WHERE captures_fts MATCH ?1 ORDER BY c.id DESC");
    if (!requete) return echec(requete.error());
    // Only the filtered statement has ?1, so the search is bound only there.
    if (!match.empty()) requete->lier(1, match);
    for (;;) {
        // pas gives an error, false once the rows are exhausted, or true with the statement
        // positioned on a row for lire.
        auto ligne = requete->pas();
        if (!ligne) return echec(ligne.error());
        if (!*ligne) break;
        if (auto r = lire(*requete); !r) return echec(r.error());
    }
    return {};
}

}  // namespace

Resultat<std::vector<Capture>> lister_captures(Application& app, const std::optional<std::string>& recherche) {
    // The captures folder is resolved before the database lock is taken. It is passed to every row
    // reader.
    const auto dossier = PIX_ESSAYER(resoudre_dossier_captures(app));
    std::vector<Capture> captures;
    PIX_VERIFIER(parcourir_captures(app, recherche, [&](const Requete& ligne) -> Resultat<void> {
        captures.push_back(PIX_ESSAYER(lire_ligne_capture(ligne, dossier)));
        return {};
    }));
    return captures;
}

Resultat<void> lister_captures_json(Application& app, const std::optional<std::string>& recherche,
                                    std::string& sortie) {
    EcrivainListe ecrivain(PIX_ESSAYER(resoudre_dossier_captures(app)));
    sortie.push_back('[');
    // debut marks the position just after '['. A comma goes before each row except the first,
    // because sortie has grown past debut only once a row has been written.
    const size_t debut = sortie.size();
    PIX_VERIFIER(parcourir_captures(app, recherche, [&](const Requete& ligne) {
        if (sortie.size() > debut) sortie.push_back(',');
        return ecrivain.ecrire(ligne, sortie);
    }));
    sortie.push_back(']');
    return {};
}

Resultat<void> ecrire_titre_capture(Application& app, int64_t id, std::string_view titre) {
    // Only the title is trimmed; ecrire_note_capture stores the note unchanged.
    return ecrire_colonne(app, id, rogner(titre), TITRE);
}

Resultat<void> ecrire_note_capture(Application& app, int64_t id, std::string_view note) {
    return ecrire_colonne(app, id, note, NOTE);
}

}  // namespace pixomare
