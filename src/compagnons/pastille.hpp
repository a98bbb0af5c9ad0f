#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "commun/resultat.hpp"
#include "commun/verrou.hpp"
#include "compagnons/menus_pastille.hpp"
#include "compagnons/position_pastille.hpp"
#include "plateforme/fenetres.hpp"

namespace pixomare {

class Application;
class Aiguilleur;

inline constexpr const char* LABEL_PASTILLE = "pastille";
inline constexpr const char* PASTILLE_INTROUVABLE = "La pastille est introuvable.";

// The pill's place on its way to the database. Moves come faster than the
// database takes them: only the newest waits, and one job at a time stores
// it, so an older place never lands last.
struct PlacePastille {
    // The newest place the writing job has not taken yet.
    std::optional<std::string> en_attente;
    // A job is queued or writing; it clears this when nothing waits.
    bool ecriture_en_cours = false;
    // The place read at start or last written, which needs no new write.
    std::string stockee;
};

// The pill's put-away flag (set by pastille_ranger, cleared by
// montrer_pastille, never stored) and its place waiting to be stored.
struct EtatPastille {
    std::atomic<bool> rangee{false};
    Verrou<PlacePastille> place;
    // Written when the pill pops "Filmer", taken by the next menu choice.
    Verrou<PremierPlanMenu> premier_plan;
};

bool lire_pastille_contractee(Application& app);

// The monitors with their work areas, as the pill's placement needs them.
std::vector<ZoneMoniteur> moniteurs_pastille(Application& app);

// Builds the pill hidden at its place, watches its moves, then shows it.
Resultat<void> construire_pastille(Application& app, std::vector<ZoneMoniteur> moniteurs);

// Main thread only.
void montrer_pastille(Application& app);
void surveiller_pastille(Application& app, EvenementFenetre evenement);
// Shows a companion window on top of every window without taking the focus.
void afficher_dessus(Fenetres& fenetres, std::string_view label);

void enregistrer_commandes_pastille(Aiguilleur& aiguilleur);

}  // namespace pixomare
