#pragma once

#include <chrono>
#include <functional>

namespace pixomare {

// The clock of the recordings: the engine's start instant, pauses and the
// active time are read on it.
using InstantVideo = std::chrono::steady_clock::time_point;

// What the recording state's timed work reads and waits on. Registered as a
// managed state by tests that drive the time themselves; without it the
// system clock is used.
struct HorlogeVideo {
    std::function<InstantVideo()> maintenant;
    std::function<void(std::chrono::milliseconds)> attendre;
};

HorlogeVideo horloge_video_systeme();

}  // namespace pixomare
