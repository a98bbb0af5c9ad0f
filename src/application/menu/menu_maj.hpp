#pragma once

#include <optional>
#include <string>

namespace pixomare {

class Application;

// Shows the offered version in the menu (once, before "Quitter"), or takes
// the entry out when nothing is offered. Nothing happens before the menu
// exists; a refused change is a line on the error stream.
void actualiser_entree_maj(Application& app, const std::optional<std::string>& disponible);

}  // namespace pixomare
