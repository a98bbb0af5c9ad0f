/*
 * Registers the three update commands: reading the last state, running a check and installing the
 * offer that was found. The first two answer with the serialised state view, and the last answers
 * with null.
 */
#include "application/maj/commandes_maj.hpp"

#include "contexte/app_state.hpp"
#include "contexte/application.hpp"
#include "application/maj/maj.hpp"

namespace pixomare {

void enregistrer_commandes_maj(Aiguilleur& aiguilleur) {
    aiguilleur.enregistrer("maj_etat",
                           [](Application& app, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
                               VueEtatMajs copie;
                               {
                                   auto vue = etat_majs(app).vue.verrouiller();
                                   if (!vue) return Erreur(MAJ_INCOHERENTE);
                                   // The view is copied under the lock and serialised after the
                                   // lock is released; a poisoned lock answers MAJ_INCOHERENTE.
                                   copie = **vue;
                               }
                               return vue_etat_majs(copie);
                           });
    aiguilleur.enregistrer("maj_rechercher",
                           [](Application& app, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
                               if (app.etat<AppState>().dev) return Erreur(MAJ_EN_DEV);
                               // The check runs inside the call, and its result, failures
                               // included, comes back as the state view rather than as an error.
                               return vue_etat_majs(rechercher_maj(app));
                           });
    aiguilleur.enregistrer("maj_installer",
                           [](Application& app, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
                               PIX_VERIFIER(installer_maj(app));
                               return Reponse(JsonOrdonne(nullptr));
                           });
}

}  // namespace pixomare
