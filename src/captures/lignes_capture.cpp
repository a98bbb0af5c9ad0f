/*
 * Inserts a new capture and its full-text index row inside one transaction. The creation time is
 * formatted once and then used for cree_le, modifie_le and the index's date words.
 */
#include "captures/lignes_capture.hpp"

#include "captures/index_recherche.hpp"

namespace pixomare {

Resultat<int64_t> inserer_capture(Base& base, const NouvelleLigne& l) {
    const auto enregistrement = [](const std::string& e) { return Echec("Enregistrement de la capture", e); };
    const std::string cree_le = formater_local(l.instant, "%Y-%m-%dT%H:%M:%S");
    auto transaction = Transaction::commencer(base);
    if (!transaction) return Echec("Transaction", transaction.error());
    {
        // ?1 appears twice, so modifie_le starts equal to cree_le.
        auto insertion = base.preparer(
            "INSERT INTO captures (cree_le, modifie_le, fichier, largeur, hauteur, ecran, echelle, fenetre, "
            "application, "
            "formes, texte, duree_ms)\n         VALUES (?1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
        if (!insertion) return enregistrement(insertion.error());
        insertion->lier(1, cree_le).lier(2, l.fichier).lier(3, static_cast<int64_t>(l.largeur));
        insertion->lier(4, static_cast<int64_t>(l.hauteur)).lier(5, l.contexte.ecran).lier(6, l.contexte.echelle);
        insertion->lier(7, l.contexte.fenetre).lier(8, l.contexte.application).lier(9, l.formes);
        insertion->lier(10, l.texte).lier(11, l.duree_ms);
        if (auto r = insertion->executer(); !r) return enregistrement(r.error());
    }
    // The new id is read right after the captures insert and before the index insert. It becomes
    // the FTS rowid, which later text updates match on.
    const int64_t id = base.dernier_id();
    {
        auto index = base.preparer(
            "INSERT INTO captures_fts (rowid, note, fenetre, application, jour, texte) VALUES (?1, '', ?2, ?3, ?4, "
            "?5)");
        if (!index) return Echec("Indexation de la capture", index.error());
        index->lier(1, id).lier(2, l.contexte.fenetre).lier(3, l.contexte.application);
        // A capture without text gets an empty text column, so its index row still exists for the
        // later UPDATE by rowid.
        index->lier(4, jour_de_cree_le(cree_le)).lier(5, l.texte.value_or(""));
        if (auto r = index->executer(); !r) return Echec("Indexation de la capture", r.error());
    }
    // Each early return above leaves the transaction without a commit, so neither row is kept.
    if (auto r = transaction->valider(); !r) return enregistrement(r.error());
    return id;
}

}  // namespace pixomare
