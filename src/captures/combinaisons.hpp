#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "captures/declencheur.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

// An accepted keyboard combination: what the global-shortcut service
// registers, and the stored form the slots keep and compare.
struct CombinaisonClavier {
    uint32_t modificateurs = 0;  // MODIF_* bits
    std::string touche;          // W3C code, "KeyS"
    uint32_t identifiant = 0;    // reported with every press
    std::string forme;           // "Ctrl+Alt+S"
};

struct CombinaisonSouris {
    uint32_t modificateurs = 0;  // Ctrl 1, Alt 2, Shift 4
    uint8_t bouton = 0;          // Molette 3, Bouton4 4, Bouton5 5
    std::string forme;           // "Alt+Bouton5"
};

// Pure checks: they touch no state. A refusal is the French sentence the
// settings page shows.
Resultat<CombinaisonClavier> valider_combinaison_clavier(std::string_view texte);
Resultat<CombinaisonSouris> valider_combinaison_souris(std::string_view texte);
Resultat<Declencheur> valider_declencheur(const Declencheur& declencheur, bool aucun_permis);

// "Ctrl+Alt+Shift+S" → "Ctrl + Alt + Maj + S", for messages only.
std::string forme_affichee(std::string_view forme);

}  // namespace pixomare
