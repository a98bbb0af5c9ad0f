/*
 * Adds two application-level page commands to the dispatcher: one reports the instance's dev flag
 * and data folder as JSON, the other asks the main loop to stop.
 */
#include "application/commandes/commandes_application.hpp"

#include "contexte/app_state.hpp"
#include "contexte/application.hpp"
#include "commun/texte.hpp"

namespace pixomare {
namespace {

// Path bytes that are not UTF-8 become U+FFFD, as the page expects text.
std::string chemin_lisible(const std::filesystem::path& p) { return utf8_lisible(p.native()); }

}  // namespace

void enregistrer_commandes_application(Aiguilleur& aiguilleur) {
    aiguilleur.enregistrer("pixomare_instance",
                           [](Application& app, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
                               const auto& etat = app.etat<AppState>();
                               // dataDir goes through chemin_lisible, so a folder name with
                               // non-UTF-8 bytes still yields valid JSON text.
                               return JsonOrdonne{{"dev", etat.dev}, {"dataDir", chemin_lisible(etat.dossier_donnees)}};
                           });
    aiguilleur.enregistrer("pixomare_quitter",
                           [](Application& app, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
                               // Only asks the loop to end with status 0; the body still answers
                               // null.
                               app.quitter(0);
                               return JsonOrdonne(nullptr);
                           });
}

}  // namespace pixomare
