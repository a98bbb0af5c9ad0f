/*
 * Deletes one capture in three steps. First it reads the stored file name under the database lock.
 * Then, holding the captures state's read guard, it moves every existing file derived from that
 * name into a `corbeille` folder beside it. Last, it deletes the full-text and main rows in one
 * transaction. The database lock is released between the first and last steps, so the file moves
 * run without it. A failure before the transaction leaves both rows in place, while files already
 * moved stay in the corbeille.
 */
#include "captures/suppression.hpp"

#include <string>
#include <system_error>

#include "contexte/app_state.hpp"
#include "contexte/application.hpp"
#include "captures/capture.hpp"
#include "captures/dossier_captures.hpp"
#include "captures/stockage.hpp"
#include "commun/cause_systeme.hpp"
#include "captures/dossier_videos.hpp"

namespace pixomare {
namespace {

// An id with no row yields an error that supprimer_capture prefixes with "Capture {id}
// introuvable". A column kind other than 3 is refused as well.
Resultat<std::string> lire_fichier(Base& base, int64_t id) {
    auto requete = PIX_ESSAYER(base.preparer("SELECT fichier FROM captures WHERE id = ?1"));
    requete.lier(1, id);
    if (!PIX_ESSAYER(requete.pas())) return Erreur("la requête n'a rendu aucune ligne");
    if (requete.genre(0) != 3) return Erreur("le nom du fichier n'est pas un texte");
    return requete.texte(0);
}

// The full-text row is deleted before the main row. valider is reached only when both statements
// succeed, since PIX_VERIFIER leaves the lambda on the first failure.
Resultat<void> effacer_lignes(Base& base, int64_t id) {
    auto transaction = Transaction::commencer(base);
    if (!transaction) return Echec("Transaction", transaction.error());
    auto effacer = [&]() -> Resultat<void> {
        for (const char* sql : {"DELETE FROM captures_fts WHERE rowid = ?1", "DELETE FROM captures WHERE id = ?1"}) {
            auto requete = PIX_ESSAYER(base.preparer(sql));
            requete.lier(1, id);
            PIX_VERIFIER(requete.executer());
        }
        return transaction->valider();
    };
    if (auto r = effacer(); !r) return Echec("Suppression de la capture", r.error());
    return {};
}

}  // namespace

Resultat<void> supprimer_capture(Application& app, int64_t id) {
    auto& etat = app.etat<AppState>();
    std::string fichier;
    {
        auto base = etat.base.verrouiller();
        if (!base) return Erreur(BASE_INCOHERENTE);
        auto lu = lire_fichier(**base, id);
        if (!lu) return Erreur("Capture " + std::to_string(id) + " introuvable : " + lu.error());
        fichier = std::move(*lu);
    }

    // Held to the end, so that the captures folder cannot move meanwhile.
    const auto garde = PIX_ESSAYER(lire_etat_captures(app.etat<EtatCaptures>()));
    // An absolute stored name selects the videos folder; a relative one is resolved against the
    // captures folder.
    const bool video = std::filesystem::path(fichier).is_absolute();
    const auto dossier = video ? PIX_ESSAYER(dossier_videos(app)) : PIX_ESSAYER(resoudre_dossier_captures(app));
    const auto corbeille = dossier / "corbeille";
    std::error_code e;
    // The error_code overload reports failure through `e` instead of throwing; a folder that
    // already exists is not an error.
    std::filesystem::create_directories(corbeille, e);
    if (e) return Erreur("Création de " + texte_chemin(corbeille) + " impossible : " + cause_systeme(e));

    const auto chemin = chemin_capture(dossier, fichier);
    // These are the source and its four derived files. Only those present are moved, so a capture
    // without a GIF or mouse log is still deleted.
    const std::filesystem::path fichiers[] = {chemin, chemin_derive(chemin, "rendu.png"),
                                              chemin_derive(chemin, "vignette.png"), chemin_derive(chemin, "gif"),
                                              chemin_derive(chemin, "souris.json")};
    for (const auto& f : fichiers) {
        // A file that cannot be examined counts as gone.
        const auto statut = std::filesystem::symlink_status(f, e);
        // symlink_status examines a link itself, so a dangling link is moved rather than skipped.
        if (e || !std::filesystem::exists(statut)) continue;
        std::filesystem::rename(f, corbeille / f.filename(), e);
        // The loop stops at the first file that cannot move, leaving earlier files in the
        // corbeille and both rows untouched.
        if (e)
            return Erreur("Déplacement de " + texte_chemin(f) + " vers la corbeille impossible : " + cause_systeme(e));
    }

    // The lock is taken again only after every file has moved, so the rows are deleted last.
    auto base = etat.base.verrouiller();
    if (!base) return Erreur(BASE_INCOHERENTE);
    return effacer_lignes(**base, id);
}

}  // namespace pixomare
