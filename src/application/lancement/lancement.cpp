/*
 * Keeps the session start-up entry in line with the demarrage_windows setting.
 * regler_lancement_windows touches only the entry; appliquer_demarrage_windows runs at start-up;
 * lire_demarrage and regler_demarrage back the page commands.
 */
#include "application/lancement/lancement.hpp"

#include <cstdio>
#include <string>

#include "contexte/app_state.hpp"
#include "contexte/application.hpp"
#include "contexte/reglages.hpp"
#include "plateforme/entree_demarrage.hpp"
#include "plateforme/programme.hpp"

namespace pixomare {
namespace {

std::unexpected<std::string> entree_non_reglee(int code) {
    // The entry's error code is printed as unsigned, so a negative code shows as a large positive
    // number.
    return Erreur("Lancement avec la session non réglé (erreur " + std::to_string(static_cast<unsigned>(code)) +
                  " de l'entrée de démarrage).");
}

}  // namespace

Resultat<void> regler_lancement_windows(const Environnement& env, std::string_view nom, bool actif) {
    auto entree = entree_demarrage_session(env, nom);
    if (!actif) {
        if (auto r = entree->supprimer(); !r) return entree_non_reglee(r.error());
        return {};
    }
    auto programme = chemin_programme();
    if (!programme) return Erreur("Chemin d'Pixomare introuvable : " + programme.error());
    if (auto r = entree->ecrire(*programme); !r) return entree_non_reglee(r.error());
    return {};
}

void appliquer_demarrage_windows(Application& app) {
    if (app.etat<AppState>().dev) return;
    // An unreadable setting counts as off, silently.
    const auto valeur = lire_reglage(app, CLE_DEMARRAGE_WINDOWS);
    if (!valeur || *valeur == "0") return;
    // An empty value means never chosen: "1" is stored, and even if storing fails, the entry is
    // still written.
    if (valeur->empty()) {
        if (auto r = ecrire_reglage(app, CLE_DEMARRAGE_WINDOWS, "1"); !r)
            std::fprintf(stderr, "lancement avec la session non enregistré : %s\n", r.error().c_str());
    }
    // While the setting is on, the entry is rewritten on each start, pointing at the program's
    // current path.
    if (auto r = regler_lancement_windows(app.environnement(), app.contexte().nom_produit, true); !r)
        std::fprintf(stderr, "%s\n", r.error().c_str());
}

// Any value except "0", the empty one included, reads as on.
Resultat<bool> lire_demarrage(Application& app) { return PIX_ESSAYER(lire_reglage(app, CLE_DEMARRAGE_WINDOWS)) != "0"; }

Resultat<bool> regler_demarrage(Application& app, bool actif) {
    // A dev instance changes only the setting, never the session entry.
    if (!app.etat<AppState>().dev)
        PIX_VERIFIER(regler_lancement_windows(app.environnement(), app.contexte().nom_produit, actif));
    PIX_VERIFIER(ecrire_reglage(app, CLE_DEMARRAGE_WINDOWS, actif ? "1" : "0"));
    return actif;
}

}  // namespace pixomare
