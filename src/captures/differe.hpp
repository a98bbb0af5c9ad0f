#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "commun/resultat.hpp"
#include "plateforme/menus.hpp"

namespace pixomare {

class Application;

// The countdown's one-second wait and end. Registered as a managed state by tests
// that drive the countdown themselves; without it the countdown sleeps.
struct HorlogeDiffere {
    std::function<void(std::chrono::milliseconds)> attendre;
    // Told when a countdown task has ended, whichever way.
    std::function<void()> fini;
};

// "Écran entier dans…": 3, 5 and 10 seconds.
ElementMenu menu_ecran_entier_differe();

// Starts a whole-screen capture in 3, 5 or 10 seconds; only one at a time.
Resultat<void> lancer_capture_differee(Application& app, uint32_t secondes);

// The menu items "differe-{n}": a refusal goes to `captures://erreur`.
void differer_depuis_menu(Application& app, uint32_t secondes);

// Stops the countdown, if any, and tells the pages at once.
void annuler_capture_differee(Application& app);

// Tells the pages, the menu item that cancels and the icon's tooltip how
// many seconds are left (none: the delayed capture is over).
void emettre_differe(Application& app, std::optional<uint32_t> reste);

// The countdown task of generation `generation`; it ends by itself as soon
// as another generation (or none) is current.
void decompter_capture_differee(Application& app, uint32_t secondes, uint64_t generation);

}  // namespace pixomare
