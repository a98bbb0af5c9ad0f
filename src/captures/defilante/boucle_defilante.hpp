#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "captures/capture.hpp"
#include "captures/defilante/facon_defilement.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// The loop's time. Registered as a managed state by tests that drive the
// loop on their own clock; without it the loop reads the steady clock and
// sleeps.
struct HorlogeDefilement {
    std::function<std::chrono::steady_clock::time_point()> maintenant;
    std::function<void(std::chrono::milliseconds)> attendre;
};

// The longest stitched length a run goes on from.
inline constexpr uint64_t LONGUEUR_MAX_DEFILEMENT = 20000;

struct IssueDefilement {
    // None: nothing scrolled (fewer than two views stitched).
    std::optional<Capture> capture;
    // The clipboard's refusal of the stored capture.
    std::optional<std::string> erreur_copie;
};

// Scrolls the zone of the selection in progress view after view, stitches
// the views and stores the result as the selection's kept capture in place
// of the one kept before. Runs on the blocking pool for up to the way's
// time limit; `arret` ends it within one step. The pointer, when the loop
// moved it, is put back on every way out.
Resultat<IssueDefilement> boucle_capture_defilante(Application& app, const FaconDefilement& facon,
                                                   const std::shared_ptr<std::atomic<bool>>& arret);

// The steady clock, or the one the tests registered.
HorlogeDefilement horloge_defilement(Application& app);

}  // namespace pixomare
