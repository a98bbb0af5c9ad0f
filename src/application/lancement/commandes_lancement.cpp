/*
 * Registers the two page commands for launching with the session. Each runs its setting work
 * through the runtime's attendre_bloquant and answers with a JSON boolean.
 */
#include "application/lancement/commandes_lancement.hpp"

#include "contexte/application.hpp"
#include "application/lancement/lancement.hpp"

namespace pixomare {

void enregistrer_commandes_lancement(Aiguilleur& aiguilleur) {
    aiguilleur.enregistrer(
        "demarrage_lire", [](Application& app, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
            // An error while reading the setting becomes the command's error.
            const bool actif = PIX_ESSAYER(app.runtime().attendre_bloquant([&app] { return lire_demarrage(app); }));
            return Reponse(JsonOrdonne(actif));
        });
    aiguilleur.enregistrer(
        "demarrage_regler", [](Application& app, const Arguments& args, const AppelCommande&) -> Resultat<Reponse> {
            const bool actif = PIX_ESSAYER(args.booleen("actif"));
            const bool regle =
                PIX_ESSAYER(app.runtime().attendre_bloquant([&app, actif] { return regler_demarrage(app, actif); }));
            return Reponse(JsonOrdonne(regle));
        });
}

}  // namespace pixomare
