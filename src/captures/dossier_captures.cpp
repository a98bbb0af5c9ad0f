/*
 * Resolves the captures folder. It copies the chosen path under the dossier lock and releases that
 * lock. It then hands creation and the asset grant to creer_et_autoriser, which skips both while
 * the folder equals the last one granted.
 */
#include "captures/dossier_captures.hpp"

#include <system_error>

#include "contexte/application.hpp"
#include "captures/capture.hpp"
#include "captures/etat_captures.hpp"
#include "commun/cause_systeme.hpp"

namespace pixomare {

Resultat<std::filesystem::path> resoudre_dossier_captures(Application& app) {
    auto& etat = app.etat<EtatCaptures>();
    std::filesystem::path dossier;
    {
        auto g = etat.dossier.verrouiller();
        if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
        dossier = **g;
    }
    // An empty path means no folder has been chosen yet, and nothing is created.
    if (dossier.empty()) return Erreur("Le dossier des captures n'est pas encore choisi.");

    return creer_et_autoriser(app, etat.dossier_autorise, dossier);
}

Resultat<std::filesystem::path> creer_et_autoriser(Application& app,
                                                   Verrou<std::optional<std::filesystem::path>>& verrou,
                                                   const std::filesystem::path& dossier) {
    // Held through the creation and the grant, so two resolutions never
    // create or grant at the same time.
    auto autorise = verrou.verrouiller();
    if (!autorise) return Erreur(ETAT_CAPTURES_INCOHERENT);
    // A folder already granted needs no filesystem access; a different folder, for example after a
    // move, is created and granted and replaces the remembered one.
    if (**autorise == dossier) return dossier;
    std::error_code e;
    std::filesystem::create_directories(dossier, e);
    if (e) return Erreur("Création de " + texte_chemin(dossier) + " impossible : " + cause_systeme(e));
    app.asset().autoriser_dossier(dossier);
    **autorise = dossier;
    return dossier;
}

}  // namespace pixomare
