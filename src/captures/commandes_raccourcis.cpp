/*
 * Registers the shortcut slots' commands and a mouse probe that only a development instance
 * answers. Each handler reads its arguments first, so a missing or mistyped one ends the command
 * with that error. Otherwise it returns the called function's result as the answer.
 */
#include "captures/commandes_raccourcis.hpp"

#include <chrono>
#include <thread>

#include "contexte/app_state.hpp"
#include "contexte/application.hpp"
#include "captures/raccourcis.hpp"

namespace pixomare {
namespace {

// Runs one probe action on the CrochetSouris state and answers with its report taken after the
// action. "etat" only reads, "retirer" releases the held grabs, "oublier" resets the longest
// procedure time, and "tenir" posts a block to the main loop. Any other name is an error. The
// development check is repeated here, so this helper refuses on its own.
Resultat<JsonOrdonne> sonder(Application& app, const std::string& action) {
    if (!app.etat<AppState>().dev) return Erreur("Sonde réservée à l'instance de développement.");
    auto& crochet = app.etat<CrochetSouris>();
    if (action == "etat") return crochet.sonde();
    if (action == "retirer") {
        crochet.retirer();
        return crochet.sonde();
    }
    if (action == "oublier") {
        crochet.oublier();
        return crochet.sonde();
    }
    if (action == "tenir") {
        // Blocks the main loop on purpose: the mouse thread must not care.
        app.runtime().poster_main([] { std::this_thread::sleep_for(std::chrono::seconds(3)); });
        return crochet.sonde();
    }
    return Erreur("Action de sonde inconnue : " + action);
}

}  // namespace

void enregistrer_commandes_raccourcis(Aiguilleur& aiguilleur) {
    aiguilleur.enregistrer("captures_etat_raccourci",
                           [](Application& app, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
                               return PIX_ESSAYER(etat_raccourcis(app));
                           });
    aiguilleur.enregistrer("captures_suspendre_raccourci",
                           [](Application& app, const Arguments& args, const AppelCommande&) -> Resultat<Reponse> {
                               const bool suspendu = PIX_ESSAYER(args.booleen("suspendu"));
                               return PIX_ESSAYER(suspendre_raccourci(app, suspendu));
                           });
    aiguilleur.enregistrer("captures_regler_raccourci",
                           [](Application& app, const Arguments& args, const AppelCommande&) -> Resultat<Reponse> {
                               const std::string nom_case = PIX_ESSAYER(args.texte("case"));
                               const std::string type = PIX_ESSAYER(args.texte("type"));
                               // Ignored for "aucun", which a page may send without it.
                               const auto combinaison = PIX_ESSAYER(args.texte_optionnel("combinaison"));
                               // An absent combination becomes an empty string, so
                               // regler_raccourci always receives three strings.
                               return PIX_ESSAYER(regler_raccourci(app, nom_case, type, combinaison.value_or("")));
                           });
    aiguilleur.enregistrer("captures_sonde_souris",
                           [](Application& app, const Arguments& args, const AppelCommande&) -> Resultat<Reponse> {
                               // A normal instance refuses before it looks at the argument.
                               if (!app.etat<AppState>().dev)
                                   return Erreur("Sonde réservée à l'instance de développement.");
                               const std::string action = PIX_ESSAYER(args.texte("action"));
                               return PIX_ESSAYER(sonder(app, action));
                           });
}

}  // namespace pixomare
