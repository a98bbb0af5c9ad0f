#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace pixomare {

using Horloge = std::chrono::system_clock;

// Local-time formatting with strftime codes, plus "%.3f" (a dot and the
// milliseconds) and "%3f" (the milliseconds alone).
std::string formater_local(Horloge::time_point instant, std::string_view format);

// "%Y-%m-%dT%H:%M:%S%.3f" of now, the edit stamp.
std::string maintenant_millisecondes();

}  // namespace pixomare
