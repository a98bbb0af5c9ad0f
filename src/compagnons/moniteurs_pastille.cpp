#include "compagnons/pastille.hpp"

namespace pixomare {

// No monitor source is plugged in yet: the window system places the pill.
std::vector<ZoneMoniteur> moniteurs_pastille(Application&) { return {}; }

}  // namespace pixomare
