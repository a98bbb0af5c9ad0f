#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "application/commandes/appel.hpp"
#include "application/commandes/arguments.hpp"

namespace pixomare {

class Application;

struct NomCommande {
    std::string_view nom;
    bool synchrone;
};

// The 95 commands the pages may call.
std::span<const NomCommande> noms_commandes();

using CorpsCommande = std::function<Resultat<Reponse>(Application&, const Arguments&, const AppelCommande&)>;

// Routes each page call by its exact name. Modules register the bodies they
// own at set-up; a name with no body yet is answered as not handled.
class Aiguilleur {
public:
    Aiguilleur();

    // Throws on a name outside the 95: a programming error.
    void enregistrer(std::string_view nom, CorpsCommande corps);

    // false: not handled, the call is dropped unanswered and the host answers
    // "Command {name} not found". true: answered now (synchronous) or by a task.
    bool aiguiller(Application& app, AppelCommande appel) const;

    bool est_synchrone(std::string_view nom) const;

private:
    struct Entree {
        bool synchrone;
        CorpsCommande corps;
    };
    std::unordered_map<std::string_view, Entree> m_table;
};

}  // namespace pixomare
