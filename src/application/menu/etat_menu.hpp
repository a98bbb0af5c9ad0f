#pragma once

#include "commun/verrou.hpp"

namespace pixomare {

// The notification-area menu's changing parts live in the platform's menu
// (found by item id); this keeps what the program itself must remember.
struct EtatMenu {
    // Whether the update item is in the menu right now.
    Verrou<bool> maj_insere{false};
};

}  // namespace pixomare
