#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace pixomare {

struct DemandeConfirmation {
    std::string message;
    std::string titre;
    std::string ok;
    std::string annuler;
};

// Shows a warning box with two buttons over `parent` without blocking the
// loop; `fin` gets true only for the OK button (never for a box closed any
// other way, nor destroyed with its parent). Main thread.
void demander_confirmation(GtkWindow* parent, const DemandeConfirmation& demande, std::function<void(bool)> fin);

}  // namespace pixomare
