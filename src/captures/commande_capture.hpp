#pragma once

#include <cstdint>
#include <string_view>

#include "contexte/commandes/aiguilleur.hpp"

namespace pixomare {

// A command on the capture named by "id": the work runs off the main
// thread, the caller waits for it, the answer is null.
using ActionCapture = Resultat<void> (*)(Application&, int64_t);
CorpsCommande commande_sur_capture(ActionCapture action);

// The work on the capture named by "id" with one text argument beside it.
using ActionTexteCapture = Resultat<void> (*)(Application&, int64_t, std::string_view);

}  // namespace pixomare
