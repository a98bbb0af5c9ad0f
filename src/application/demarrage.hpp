#pragma once

#include <functional>
#include <memory>

#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// The web host as start-up sees it: built once the application exists,
// it plugs its windows, events and asset scope into the application and
// lives until the process ends.
class ServicesHote {
public:
    virtual ~ServicesHote() = default;
};

// Given by the program's entry, so that the domain never depends on the host.
using FabriqueHote = std::function<Resultat<std::unique_ptr<ServicesHote>>(Application&)>;

// The process entry; returns the exit status once everything it built is
// stopped and destroyed in order.
int run(int argc, char** argv, const FabriqueHote& fabrique_hote);

}  // namespace pixomare
