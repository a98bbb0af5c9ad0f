#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "commun/resultat.hpp"
#include "commun/verrou.hpp"
#include "video/etat_video.hpp"

namespace pixomare {

class Aiguilleur;
class Application;

// The window that was in front when the pill popped its "Filmer" menu, so
// that the choice records that window rather than the pill the popup
// brought forward.
struct PremierPlanMenu {
    uint64_t fenetre = 0;
    std::optional<std::chrono::steady_clock::time_point> moment;
};

inline constexpr std::chrono::seconds DUREE_NOTE_PREMIER_PLAN{30};

// Whether a note taken at `moment` still speaks for a choice made at
// `maintenant`: under 30 whole seconds, or an age that cannot be computed.
bool note_premier_plan_valable(std::chrono::steady_clock::time_point moment,
                               std::chrono::steady_clock::time_point maintenant);

// Taken by every menu choice: the noted window while the note is valid,
// else (also when poisoned) the one in front now. The note is consumed.
uint64_t prendre_premier_plan(Verrou<PremierPlanMenu>& note, std::chrono::steady_clock::time_point maintenant,
                              const std::function<uint64_t()>& premier_plan_actuel);

// What the pill's "Filmer" button does: the menu only with scenes to offer
// and no recording prepared or running.
enum class ActionFilmer { selection, menu };
ActionFilmer decider_filmer(bool scenes_vides, PhaseVideo phase);

inline constexpr const char* RESERVE_AU_PARCOURS = "Réservé au parcours.";

// Opens the selection overlay in video mode; handed in by the shell, which
// owns the overlay's opening.
using OuvrirSelectionVideo = std::function<Resultat<void>(Application&)>;

void enregistrer_commandes_menus_pastille(Aiguilleur& aiguilleur, OuvrirSelectionVideo ouvrir_selection_video);

}  // namespace pixomare
