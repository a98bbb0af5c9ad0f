#include "video/scenes.hpp"

#include "application/app_state.hpp"
#include "application/application.hpp"
#include "commun/json_strict.hpp"

namespace pixomare {

Resultat<ListeScenes> lire_scenes(Application& app) {
    auto garde = app.etat<AppState>().base.verrouiller();
    if (!garde) return Erreur(BASE_INCOHERENTE);
    auto requete = (*garde)->preparer("SELECT id, nom, donnees FROM scenes ORDER BY nom");
    if (!requete) return Erreur(requete.error());
    ListeScenes liste;
    for (;;) {
        auto ligne = requete->pas();
        if (!ligne) return Erreur(ligne.error());
        if (!*ligne) break;
        auto scene = std::pair{requete->entier(0), requete->texte(1)};
        const auto donnees = lire_json_strict(requete->texte(2));
        (donnees && donnees->is_object() ? liste.lisibles : liste.illisibles).push_back(std::move(scene));
    }
    return liste;
}

}  // namespace pixomare
