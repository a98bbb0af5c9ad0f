#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include "captures/capture.hpp"
#include "commun/verrou.hpp"

namespace pixomare {

class Application;

inline constexpr const char* LABEL_VIGNETTES = "vignettes";
inline constexpr const char* PILE_INCOHERENTE = "La pile des vignettes est dans un état incohérent.";
inline constexpr std::size_t MAX_VIGNETTES = 5;

// The thumbnail stack: copies of the newest saved captures. Lock order:
// verrou_placement, then entrees (only for list edits and copies), then the
// database, then verrou_ouverture.
struct EtatVignettes {
    // Newest first, at most five, no id twice.
    Verrou<std::vector<Capture>> entrees;
    // Held while the window is looked up or built, so it is built once.
    Verrou<std::monostate> verrou_ouverture;
    // Held for a whole placement, so two never interleave.
    Verrou<std::monostate> verrou_placement;
};

// The stack is on unless its setting reads exactly "0"; an unreadable
// setting counts as absent.
bool lire_vignettes_actives(Application& app);
// Put away with the pill only when its setting reads exactly "1".
bool lire_vignettes_avec_pastille(Application& app);

// The stack owns its copies: an edit reaches it only through a refresh.
inline Capture cloner_capture(const Capture& capture) { return capture; }

// The list edits, each keeping the stack's invariants.
void empiler_entree(std::vector<Capture>& entrees, Capture capture);
// How many entries went.
std::size_t retirer_entrees(std::vector<Capture>& entrees, int64_t id);
// Replaces the first entry of that id in place; false when there is none.
bool remplacer_entree(std::vector<Capture>& entrees, Capture capture);

}  // namespace pixomare
