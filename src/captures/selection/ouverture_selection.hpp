#pragma once

#include <cstdint>
#include <optional>

#include "captures/etat_captures.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

class Application;

inline constexpr const char* LABEL_SELECTION = "capture-selection";
inline constexpr const char* ENREGISTREMENT_EN_COURS = "Un enregistrement vidéo est en cours : arrêtez-le d'abord.";

// How long a hidden overlay (its page never said it was ready) holds off
// new triggers before the next one destroys it.
inline constexpr std::chrono::seconds DELAI_OVERLAY_PERDU{5};

// Opens the selection overlay over the monitor under the cursor in a mode,
// or answers a repeated trigger (refocus, mode switch, clean-up of a lost
// overlay). `fenetre` names the window the captures will record and that
// gets the foreground back; absent, the foreground window now. Run it from a
// task: it waits for the blocking pool and the main thread.
Resultat<void> ouvrir_selection(Application& app, ModeSelection mode, std::optional<uint64_t> fenetre = std::nullopt);

// The entry point of menus, shortcuts and the pill: returns at once; the
// opening runs as a task and reports its failure on `captures://erreur`.
void lancer_capture(Application& app, ModeSelection mode, std::optional<uint64_t> fenetre = std::nullopt);

}  // namespace pixomare
