/*
 * Runs the background update checks on a detached thread. The thread holds its own share of
 * ArretFilMaj, whose flag and mutex let the EtatMajs destructor end the sleeps and wait for a
 * check in progress.
 */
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

void verifier_maj_en_fond(Application& app, EtatMajs& etat, const std::shared_ptr<ArretFilMaj>& arret) {
    planifier_verifications(
        [&arret](std::chrono::seconds duree) {
            std::unique_lock g(arret->m);
            // wait_for returns true once arrete is set, so a stop makes dormir return false and
            // ends the schedule.
            return !arret->cv.wait_for(g, duree, [&] { return arret->arrete; });
        },
        [&] {
            // Held through the check, so the state outlives it.
            std::lock_guard g(arret->m);
            // A stop that arrives while this waits for the lock skips the check.
            if (!arret->arrete) rechercher_maj(app, etat);
        });
}

void executer_fil_maj(Application& app, EtatMajs& etat, std::shared_ptr<ArretFilMaj> arret) {
    verifier_maj_en_fond(app, etat, arret);
}

void lancer_fil_maj(Application& app) {
    EtatMajs& etat = etat_majs(app);
    try {
        // app and etat are passed by reference, while arret is copied, so the thread keeps it
        // alive after the state is gone.
        std::thread(executer_fil_maj, std::ref(app), std::ref(etat), etat.arret).detach();
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "fil de mise à jour impossible : %s\n", e.what());
        terminer_processus(1);
    }
}

}  // namespace pixomare
