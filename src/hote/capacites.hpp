#pragma once

#include <string_view>

namespace pixomare {

// Windows whose page may start a window move: the pill, the main window,
// the pins and the recording windows.
bool peut_deplacer(std::string_view label);

// Windows whose page may open the confirmation box.
bool peut_confirmer(std::string_view label);

// The only window that gets the camera.
bool peut_filmer(std::string_view label);

}  // namespace pixomare
