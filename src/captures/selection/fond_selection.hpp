#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// Where the overlay's page loads the frozen picture, under our own origin.
inline constexpr std::string_view CHEMIN_FOND_SELECTION = "/coeur/selection-fond.png";

// The frozen picture of the selection's monitor as a PNG, physical pixels.
// The page paints it as its bottom layer, so the overlay never shows the
// live desktop. A PNG of the fast encoder: a screen shrinks many times over,
// and the bytes cross to the web process in small chunks, which cost far
// more than the encoding. Not on the main thread.
Resultat<std::vector<uint8_t>> lire_fond_selection(Application& app);

}  // namespace pixomare
