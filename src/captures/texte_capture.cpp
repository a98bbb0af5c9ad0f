/*
 * Reads a capture's recognised text from the database and puts it on the clipboard.
 * copier_texte_capture holds the database lock only for the read and releases it before the
 * clipboard copy.
 */
#include "captures/texte_capture.hpp"

#include "contexte/app_state.hpp"
#include "contexte/application.hpp"
#include "captures/presse_papiers.hpp"
#include "commun/texte.hpp"

namespace pixomare {

Resultat<std::optional<std::string>> lire_texte_capture(Base& base, int64_t id) {
    auto lire = [&]() -> Resultat<std::optional<std::string>> {
        auto requete = PIX_ESSAYER(base.preparer("SELECT texte FROM captures WHERE id = ?1"));
        requete.lier(1, id);
        if (!PIX_ESSAYER(requete.pas())) return Erreur("la requête n'a rendu aucune ligne");
        const int genre = requete.genre(0);
        // Any column kind other than 3 or 5 is refused. texte_ou_nul gives the optional that
        // copier_texte_capture tests, which is empty while the text is not read yet.
        if (genre != 3 && genre != 5) return Erreur("le texte stocké n'est pas un texte");
        return requete.texte_ou_nul(0);
    };
    auto texte = lire();
    if (!texte) return Erreur("Capture " + std::to_string(id) + " introuvable : " + texte.error());
    return texte;
}

Resultat<void> copier_texte_capture(Application& app, int64_t id) {
    std::optional<std::string> texte;
    {
        auto base = app.etat<AppState>().base.verrouiller();
        if (!base) return Erreur(BASE_INCOHERENTE);
        texte = PIX_ESSAYER(lire_texte_capture(**base, id));
    }
    // An absent text means reading is still pending, whereas a present but blank one means the
    // reader found nothing; both cases are refused before anything reaches the clipboard.
    if (!texte) return Erreur("Le texte de cette capture est en cours de lecture.");
    if (rogner(*texte).empty()) return Erreur("Aucun texte reconnu dans cette capture.");
    return copier_texte(app, *texte);
}

}  // namespace pixomare
