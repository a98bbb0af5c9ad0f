/*
 * Wraps an action on one capture as a command body that reads "id", runs the action through
 * attendre_bloquant and answers null once it succeeds.
 */
#include "captures/commande_capture.hpp"

#include <string>

#include "contexte/application.hpp"

namespace pixomare {

CorpsCommande commande_sur_capture(ActionCapture action) {
    return [action](Application& app, const Arguments& args, const AppelCommande&) -> Resultat<Reponse> {
        const auto id = PIX_ESSAYER(args.id("id"));
        PIX_VERIFIER(app.runtime().attendre_bloquant([&] { return action(app, id); }));
        return JsonOrdonne(nullptr);
    };
}

}  // namespace pixomare
