#include "application/maj/fil_maj.hpp"

#include <cstdio>
#include <system_error>
#include <thread>

#include "application/maj/maj.hpp"
#include "plateforme/programme.hpp"

namespace pixomare {

void planifier_verifications(const std::function<bool(std::chrono::seconds)>& dormir,
                             const std::function<void()>& verifier) {
    if (!dormir(ATTENTE_PREMIERE_VERIFICATION)) return;
    for (;;) {
        verifier();
        if (!dormir(ATTENTE_ENTRE_VERIFICATIONS)) return;
    }
}

void verifier_maj_en_fond(Application& app) {
    planifier_verifications(
        [](std::chrono::seconds duree) {
            std::this_thread::sleep_for(duree);
            return true;
        },
        [&app] { rechercher_maj(app); });
}

void executer_fil_maj(Application& app) { verifier_maj_en_fond(app); }

void lancer_fil_maj(Application& app) {
    try {
        std::thread(executer_fil_maj, std::ref(app)).detach();
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "fil de mise à jour impossible : %s\n", e.what());
        terminer_processus(1);
    }
}

}  // namespace pixomare
