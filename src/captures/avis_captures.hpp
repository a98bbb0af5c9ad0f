#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "captures/capture.hpp"
#include "commun/resultat.hpp"
#include "plateforme/ecran.hpp"

namespace pixomare {

// What the library and the capture flows tell the windows and menus above
// them (through `Application::avis`); set-up wires the listeners.

// A capture was saved and belongs on the thumbnail stack.
struct AvisCaptureGardee {
    Capture capture;
};
struct AvisCaptureModifiee {
    Capture capture;
};
struct AvisCaptureSupprimee {
    int64_t id = 0;
};
// A capture is starting: the stack's window may be built ahead of its card.
struct AvisCaptureCommencee {};
// Seconds left of the delayed capture; none: it is over.
struct AvisDiffere {
    std::optional<uint32_t> reste;
};
// A last zone is now stored, so it can be taken again.
struct AvisDerniereZone {};

// Opens a pin of a just-saved capture at a desktop rectangle at 100 %;
// answers the window's label. From a task or the blocking pool.
struct EpinglerCapture {
    using Reponse = Resultat<std::string>;
    Capture capture;
    ZoneEcran cadre;
};
inline constexpr const char* EPINGLE_INDISPONIBLE = "Épingle impossible à ouvrir.";

// Whether a video recording is prepared or running; unanswered: none.
struct VideoEnCours {
    using Reponse = bool;
};
// Stops the recording; returns at once.
struct ArreterVideo {};

}  // namespace pixomare
