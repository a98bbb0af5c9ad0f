#pragma once

#include <memory>

#include "application/demarrage.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

class Application;

struct OptionsHote {
    // WebKit's fake camera and microphone instead of the real devices.
    bool peripheriques_factices = false;
};

// Starts GTK on the calling thread, which must be the main thread, and
// builds the web host: the page windows, the page and asset schemes, the
// command channel, the events and the media server. Plugs its windows,
// events and asset scope into `app`. Fails, with the cause in French, when
// there is no X11 display.
Resultat<std::unique_ptr<ServicesHote>> creer_hote(Application& app, const OptionsHote& options = {});

}  // namespace pixomare
