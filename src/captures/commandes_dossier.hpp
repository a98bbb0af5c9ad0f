#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include "contexte/commandes/aiguilleur.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

class Application;

inline constexpr const char* TITRE_CHOIX_DOSSIER = "Nouveau dossier des captures";

struct DossierPropose {
    std::filesystem::path cible;
    std::size_t fichiers = 0;  // how many files a move would carry
};

// Shows the folder dialog on the main thread and waits for the user (call
// it from the blocking pool), then checks the picked folder against the
// current one. nullopt when the user cancels. Nothing moves; the folder
// answered becomes the one target a move accepts, until the next choice.
Resultat<std::optional<DossierPropose>> choisir_nouveau_dossier(Application& app);

// Show, open, choose and move the captures folder.
void enregistrer_commandes_dossier(Aiguilleur& aiguilleur);

}  // namespace pixomare
