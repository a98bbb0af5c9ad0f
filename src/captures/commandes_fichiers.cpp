/*
 * Binds the commands that act on stored captures to the dispatcher. Deletion and multi-copy wait
 * on the runtime's blocking pool and answer JSON null. Single-capture copying, showing in the file
 * manager and text copying are wrapped by commande_sur_capture. The menu and selection-text
 * handlers forward their argument directly.
 */
#include "captures/commandes_fichiers.hpp"

#include "contexte/application.hpp"
#include "captures/commande_capture.hpp"
#include "captures/copies.hpp"
#include "captures/montrer.hpp"
#include "captures/signaux.hpp"
#include "captures/suppression.hpp"
#include "captures/texte_capture.hpp"
#include "captures/texte_zone.hpp"
#include "captures/avis_captures.hpp"

namespace pixomare {
namespace {

Resultat<Reponse> supprimer(Application& app, const Arguments& args, const AppelCommande&) {
    const auto id = PIX_ESSAYER(args.id("id"));
    // The record is deleted first, so a failed deletion returns its error without announcing a
    // change or sending the deletion notice.
    PIX_VERIFIER(app.runtime().attendre_bloquant([&] { return supprimer_capture(app, id); }));
    annoncer_captures_changees(app);
    app.avis().envoyer(AvisCaptureSupprimee{id});
    return JsonOrdonne(nullptr);
}

Resultat<Reponse> copier_plusieurs(Application& app, const Arguments& args, const AppelCommande&) {
    const auto ids = PIX_ESSAYER(args.ids("ids"));
    // An empty id list reaches copier_captures_fichiers, which refuses it before touching the
    // clipboard.
    PIX_VERIFIER(app.runtime().attendre_bloquant([&] { return copier_captures_fichiers(app, ids); }));
    return JsonOrdonne(nullptr);
}

Resultat<Reponse> menu(Application& app, const Arguments& args, const AppelCommande&) {
    const auto id = PIX_ESSAYER(args.id("id"));
    PIX_VERIFIER(ouvrir_menu_capture(app, id));
    return JsonOrdonne(nullptr);
}

Resultat<Reponse> selection_texte(Application& app, const Arguments& args, const AppelCommande&) {
    return lire_texte_selection(app, PIX_ESSAYER(args.u32("trace")));
}

}  // namespace

void enregistrer_commandes_fichiers(Aiguilleur& aiguilleur) {
    aiguilleur.enregistrer("captures_supprimer", supprimer);
    aiguilleur.enregistrer("captures_copier", commande_sur_capture(copier_capture_image));
    aiguilleur.enregistrer("captures_copier_plusieurs", copier_plusieurs);
    aiguilleur.enregistrer("captures_montrer", commande_sur_capture(montrer_dans_explorateur));
    aiguilleur.enregistrer("captures_menu", menu);
    aiguilleur.enregistrer("captures_copier_texte", commande_sur_capture(copier_texte_capture));
    aiguilleur.enregistrer("captures_selection_texte", selection_texte);
}

}  // namespace pixomare
