#pragma once

#include <functional>
#include <string_view>

namespace pixomare {

// The notification-area menu items and icon that change at run time. The
// tray registers it once built; while it is absent nothing is changed.
// Both members run on the main thread only.
struct EtatMenu {
    std::function<void(std::string_view id, bool actif)> activer_element;
    std::function<void(std::string_view texte)> changer_infobulle;
};

}  // namespace pixomare
