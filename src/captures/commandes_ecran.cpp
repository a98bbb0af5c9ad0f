/*
 * Registers three capture commands with the dispatcher: a whole-screen capture, whose result is
 * the answer, a delayed capture started from the "secondes" argument, and the cancellation of that
 * delayed capture. The last two answer JSON null.
 */
#include "captures/commandes_ecran.hpp"

#include "contexte/application.hpp"
#include "captures/differe.hpp"
#include "captures/ecran_entier.hpp"

namespace pixomare {

void enregistrer_commandes_ecran(Aiguilleur& aiguilleur) {
    aiguilleur.enregistrer("captures_ecran_entier",
                           [](Application& app, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
                               return PIX_ESSAYER(lancer_ecran_entier(app));
                           });
    aiguilleur.enregistrer("captures_differer",
                           [](Application& app, const Arguments& args, const AppelCommande&) -> Resultat<Reponse> {
                               // A missing or non-u32 "secondes" argument ends the command with
                               // that error before anything is scheduled.
                               const uint32_t secondes = PIX_ESSAYER(args.u32("secondes"));
                               PIX_VERIFIER(lancer_capture_differee(app, secondes));
                               return JsonOrdonne(nullptr);
                           });
    aiguilleur.enregistrer("captures_differe_annuler",
                           [](Application& app, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
                               annuler_capture_differee(app);
                               return JsonOrdonne(nullptr);
                           });
}

}  // namespace pixomare
