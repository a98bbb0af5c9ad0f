/*
 * Provides the commands for the thumbnail stack: listing it, closing one or all thumbnails, and
 * reading or writing its two settings. Each change to the stack edits EtatVignettes under its
 * lock, releases the lock, and then calls placer_vignettes to lay the windows out again. Settings
 * are read and written through attendre_bloquant, which runs the work inline on a pool thread or
 * otherwise waits on the blocking pool.
 */
#include "compagnons/commandes_vignettes.hpp"

#include "contexte/application.hpp"
#include "contexte/reglages.hpp"
#include "compagnons/etat_vignettes.hpp"
#include "compagnons/glisser_vignette.hpp"
#include "compagnons/placement_vignettes.hpp"

namespace pixomare {
namespace {

// Settings are stored as text: "1" for on and "0" for off.
const char* texte_reglage(bool actif) { return actif ? "1" : "0"; }

Resultat<Reponse> vignettes_lister(Application& app, const Arguments&, const AppelCommande&) {
    // If calculer_pile fails, its error is returned; otherwise ecrire_pile_json builds the answer
    // from the stack.
    return ecrire_pile_json(PIX_ESSAYER(calculer_pile(app)));
}

Resultat<Reponse> vignette_fermer(Application& app, const Arguments& args, const AppelCommande&) {
    // A missing or malformed id ends the command with the argument error before the stack is
    // touched.
    const int64_t id = PIX_ESSAYER(args.id("id"));
    {
        auto entrees = app.etat<EtatVignettes>().entrees.verrouiller();
        if (!entrees) return Erreur(PILE_INCOHERENTE);
        // The lock ends with this block, so placer_vignettes runs while the stack is not held.
        retirer_entrees(**entrees, id);
    }
    PIX_VERIFIER(placer_vignettes(app));
    return JsonOrdonne(nullptr);
}

Resultat<Reponse> vignettes_tout_fermer(Application& app, const Arguments&, const AppelCommande&) {
    PIX_VERIFIER(fermer_toutes_vignettes(app));
    return JsonOrdonne(nullptr);
}

Resultat<Reponse> vignettes_actives(Application& app, const Arguments&, const AppelCommande&) {
    return JsonOrdonne(PIX_ESSAYER(
        app.runtime().attendre_bloquant([&app]() -> Resultat<bool> { return lire_vignettes_actives(app); })));
}

Resultat<Reponse> vignettes_activer(Application& app, const Arguments& args, const AppelCommande&) {
    const bool actif = PIX_ESSAYER(args.booleen("actif"));
    return JsonOrdonne(
        PIX_ESSAYER(app.runtime().attendre_bloquant([&app, actif] { return activer_vignettes(app, actif); })));
}

Resultat<Reponse> vignettes_avec_pastille(Application& app, const Arguments&, const AppelCommande&) {
    return JsonOrdonne(PIX_ESSAYER(
        app.runtime().attendre_bloquant([&app]() -> Resultat<bool> { return lire_vignettes_avec_pastille(app); })));
}

Resultat<Reponse> vignettes_ranger_avec_pastille(Application& app, const Arguments& args, const AppelCommande&) {
    const bool actif = PIX_ESSAYER(args.booleen("actif"));
    return JsonOrdonne(PIX_ESSAYER(
        app.runtime().attendre_bloquant([&app, actif] { return regler_vignettes_avec_pastille(app, actif); })));
}

}  // namespace

Resultat<void> fermer_toutes_vignettes(Application& app) {
    {
        auto entrees = app.etat<EtatVignettes>().entrees.verrouiller();
        if (!entrees) return Erreur(PILE_INCOHERENTE);
        (*entrees)->clear();
    }
    return placer_vignettes(app);
}

Resultat<bool> activer_vignettes(Application& app, bool actif) {
    // The setting is written first. If that write fails, nothing is closed and no event is sent.
    PIX_VERIFIER(ecrire_reglage(app, "vignettes", texte_reglage(actif)));
    if (!actif) PIX_VERIFIER(fermer_toutes_vignettes(app));
    app.evenements().emettre("vignettes://reglage", JsonOrdonne(actif));
    return actif;
}

Resultat<bool> regler_vignettes_avec_pastille(Application& app, bool actif) {
    PIX_VERIFIER(ecrire_reglage(app, "vignettes_avec_pastille", texte_reglage(actif)));
    // The badge setting changes the layout, so the stack is placed again straight away. A
    // placement failure is returned even though the setting has already been written.
    PIX_VERIFIER(placer_vignettes(app));
    return actif;
}

void enregistrer_commandes_vignettes(Aiguilleur& aiguilleur) {
    aiguilleur.enregistrer("vignettes_lister", vignettes_lister);
    aiguilleur.enregistrer("vignette_fermer", vignette_fermer);
    aiguilleur.enregistrer("vignettes_tout_fermer", vignettes_tout_fermer);
    aiguilleur.enregistrer("vignettes_actives", vignettes_actives);
    aiguilleur.enregistrer("vignettes_activer", vignettes_activer);
    aiguilleur.enregistrer("vignettes_avec_pastille", vignettes_avec_pastille);
    aiguilleur.enregistrer("vignettes_ranger_avec_pastille", vignettes_ranger_avec_pastille);
    // The thumbnail drag commands are registered together with these.
    enregistrer_glisser_vignette(aiguilleur);
}

}  // namespace pixomare
