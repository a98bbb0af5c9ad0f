/*
 * Builds the real clock: steady_clock readings, and waits made by putting the calling thread to
 * sleep.
 */
#include "video/horloge_video.hpp"

#include <thread>

namespace pixomare {

HorlogeVideo horloge_video_systeme() {
    return {[] { return std::chrono::steady_clock::now(); },
            [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }};
}

}  // namespace pixomare
