/*
 * Starts the update side and queues the start-up entry task, handing back that task's future.
 */
#include "application/taches_demarrage.hpp"

#include "contexte/application.hpp"
#include "application/lancement/lancement.hpp"
#include "application/maj/fil_maj.hpp"
#include "application/maj/maj.hpp"

namespace pixomare {

std::future<Resultat<void>> demarrer_taches_maj_et_demarrage(Application& app, bool dev,
                                                             const std::function<void()>& ensuite) {
    if (dev) {
        // If the view's lock cannot be taken, the development flag is not set and nothing is
        // reported.
        if (auto vue = etat_majs(app).vue.verrouiller()) (*vue)->dev = true;
    } else {
        lancer_fil_maj(app);
    }
    if (ensuite) ensuite();
    // It reports its own failures.
    return app.runtime().bloquant([&app]() -> Resultat<void> {
        appliquer_demarrage_windows(app);
        return {};
    });
}

}  // namespace pixomare
