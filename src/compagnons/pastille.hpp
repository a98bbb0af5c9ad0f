#pragma once

#include <atomic>
#include <vector>

#include "commun/resultat.hpp"
#include "compagnons/position_pastille.hpp"
#include "plateforme/fenetres.hpp"

namespace pixomare {

class Application;
class Aiguilleur;

inline constexpr const char* LABEL_PASTILLE = "pastille";
inline constexpr const char* PASTILLE_INTROUVABLE = "La pastille est introuvable.";

// The pill's put-away flag: set by pastille_ranger, cleared by
// montrer_pastille, never stored.
struct EtatPastille {
    std::atomic<bool> rangee{false};
};

bool lire_pastille_contractee(Application& app);

// The monitors with their work areas, as the pill's placement needs them.
std::vector<ZoneMoniteur> moniteurs_pastille(Application& app);

// Builds the pill hidden at its place, watches its moves, then shows it.
Resultat<void> construire_pastille(Application& app, const std::vector<ZoneMoniteur>& moniteurs);

// Main thread only.
void montrer_pastille(Application& app);
void surveiller_pastille(Application& app, EvenementFenetre evenement);
// Shows a companion window on top of every window without taking the focus.
void afficher_dessus(Fenetres& fenetres, std::string_view label);

void enregistrer_commandes_pastille(Aiguilleur& aiguilleur);

}  // namespace pixomare
