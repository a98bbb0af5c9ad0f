#pragma once

#include <atomic>
#include <functional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "contexte/commandes/appel.hpp"
#include "contexte/commandes/arguments.hpp"

namespace pixomare {

class Application;

struct NomCommande {
    std::string_view nom;
    bool synchrone;
};

// The 95 commands the pages may call.
std::span<const NomCommande> noms_commandes();

// The refusal a page reads for a name that is not in the table or has no body
// yet: French, like every text a page may show.
std::string texte_commande_absente(std::string_view nom);

using CorpsCommande = std::function<Resultat<Reponse>(Application&, const Arguments&, const AppelCommande&)>;

// Routes each page call by its exact name. Modules register the bodies they
// own at set-up; a name with no body yet is answered as not handled.
class Aiguilleur {
public:
    Aiguilleur();

    // Throws on a name outside the 95: a programming error.
    void enregistrer(std::string_view nom, CorpsCommande corps);

    // false: not handled, the call is dropped unanswered and the host answers
    // `texte_commande_absente`. true: answered now (synchronous) or by a task.
    bool aiguiller(Application& app, AppelCommande appel) const;

    bool est_synchrone(std::string_view nom) const;

private:
    struct Entree {
        bool synchrone;
        CorpsCommande corps;
    };
    std::unordered_map<std::string_view, Entree> m_table;
    // Calls arrive on the main thread in the order the pages sent them.
    mutable std::atomic<uint64_t> m_ordre{0};
};

}  // namespace pixomare
