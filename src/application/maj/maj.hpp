#pragma once

#include "contexte/commandes/appel.hpp"
#include "application/maj/etat_majs.hpp"
#include "commun/json_strict.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

class Application;

inline constexpr const char* MAJ_INCOHERENTE = "État de la mise à jour incohérent.";
inline constexpr const char* MAJ_EN_DEV = "La mise à jour ne se vérifie pas dans l'instance de développement.";

// Registered by the set-up before anything can ask for it.
EtatMajs& etat_majs(Application& app);

// Registers the state with the real program's services.
void enregistrer_etat_majs(Application& app);

// One check; its failure lands in the view's `erreur`. Updates the menu
// entry and sends `maj://etat`.
VueEtatMajs rechercher_maj(Application& app);
// The same with the state already in hand.
VueEtatMajs rechercher_maj(Application& app, EtatMajs& etat);

// Downloads the offer, checks its signature, then puts it in place of the
// program and ends the process with status 0; callers only see refusals
// and failures.
Resultat<void> installer_maj(Application& app);

// The menu's installation: a failure goes to the error stream and to
// `captures://erreur`.
void installer_maj_depuis_menu(Application& app);

JsonOrdonne serialiser_etat_majs(const VueEtatMajs& vue);
Resultat<Reponse> vue_etat_majs(const VueEtatMajs& vue);

}  // namespace pixomare
