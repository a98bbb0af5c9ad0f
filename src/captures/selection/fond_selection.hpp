#pragma once

#include <cstdint>
#include <vector>

#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// `captures_selection_fond`: the frozen picture of the selection's monitor
// as a 24-bit BMP, physical pixels. The page paints it as its bottom layer,
// so the overlay never shows the live desktop. Blocking.
Resultat<std::vector<uint8_t>> lire_fond_selection(Application& app);

}  // namespace pixomare
