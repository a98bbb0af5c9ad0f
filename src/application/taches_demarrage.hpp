#pragma once

#include <functional>
#include <future>

#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// The set-up's last step for updates and the session start-up entry: a
// development instance only marks its update view; a normal one starts the
// update thread. `ensuite` runs next, then the start-up entry task is queued
// on the blocking pool; the set-up does not wait for it (tests do).
std::future<Resultat<void>> demarrer_taches_maj_et_demarrage(Application& app, bool dev,
                                                             const std::function<void()>& ensuite = {});

}  // namespace pixomare
