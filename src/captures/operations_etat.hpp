#pragma once

#include <cstdint>
#include <optional>

#include "captures/etat_captures.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

class Application;

const char* nom_mode(ModeSelection mode);

// Asks a running scrolling capture to stop; nothing when none runs.
void arreter_defilement(Application& app);

// Ends the use of the selection overlay: the selection, then the mark of
// the last opening, one lock after the other.
void oublier_selection(Application& app);

// The capture kept by the selection in progress, if any.
Resultat<std::optional<int64_t>> verrouiller_etat_captures(Application& app);

// Switches the overlay's mode while nothing has been taken in it, and tells
// the overlay page (`captures://mode`). A poisoned lock does nothing.
void emettre_mode(Application& app, ModeSelection mode);

}  // namespace pixomare
