#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commun/resultat.hpp"

namespace pixomare {

struct SecondLancement {
    std::vector<std::string> arguments;
    std::string dossier_courant;
};

// One running process per identifier. The first one holds the key; a later
// one hands its arguments over and is told to end.
class InstanceUnique {
public:
    enum class Issue { premiere, deja_lancee };

    virtual ~InstanceUnique() = default;
    // The callback runs on a thread of its own: it posts to the main loop.
    virtual Resultat<Issue> acquerir(const SecondLancement& moi, std::function<void(SecondLancement)> sur_seconde) = 0;
    // Gives the key up while the process still runs, so that a process
    // started now is the first one. Not from the callback's thread.
    virtual void liberer() = 0;
};

// Lock file + Unix socket in `dossier`, named after the identifier.
std::unique_ptr<InstanceUnique> creer_instance_unique(std::filesystem::path dossier, std::string identifiant);

}  // namespace pixomare
