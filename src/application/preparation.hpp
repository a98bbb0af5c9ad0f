#pragma once

#include "contexte/application.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

// The set-up step, run once on the main thread before the event loop.
Resultat<void> preparer_application(bool dev, Application& app);

}  // namespace pixomare
