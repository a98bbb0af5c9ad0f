#pragma once

#include <cstdint>

#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// `captures_selection_garder` {trace}: stores the zone of that trace as a
// capture at once, in place of the one kept before; false when there is
// nothing to keep for that trace. Waits for the blocking pool.
Resultat<bool> garder_zone(Application& app, uint32_t trace);

}  // namespace pixomare
