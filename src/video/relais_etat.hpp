#pragma once

#include <cstdint>

#include "plateforme/evenements.hpp"
#include "video/etat_video.hpp"
#include "video/horloge_video.hpp"

namespace pixomare {

class Application;

// Period of the relay while a recording is prepared: about 15 times a second.
inline constexpr auto PERIODE_RELAIS = std::chrono::milliseconds(66);

// Sends the state to the bar at once, then every period, while recording
// `id` is prepared; ends when it is launched, stopped or replaced.
void boucle_relais_etat(EtatVideo& etat, Evenements& evenements, const HorlogeVideo& horloge, uint64_t id);

// The ticker thread's body, started once per successful preparation.
void relayer_etat_video(Application& app, uint64_t id);

}  // namespace pixomare
