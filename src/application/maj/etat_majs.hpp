#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "application/maj/manifeste.hpp"
#include "commun/verrou.hpp"
#include "plateforme/https.hpp"

namespace pixomare {

// What the updater reaches outside the process; fixed when the state is made.
struct ServicesMaj {
    std::shared_ptr<ClientHttps> client;
    // The program file an installation replaces.
    std::function<Resultat<std::filesystem::path>()> cible;
    // Once the new program is in place: starts it and ends this process.
    std::function<void(int)> sortir;
};

// The services of the real program: the system's authorities, its own
// file, a restart (`relancer` starts the new version) and a real exit.
ServicesMaj services_maj_du_systeme(std::function<void()> relancer);

struct VueEtatMajs {
    std::optional<std::string> disponible;
    std::optional<std::string> verifiee;
    std::optional<std::string> erreur;
    bool dev = false;
};

// Ends the update thread when its state goes away. The real process never
// destroys it; an application built and dropped within one process does.
struct ArretFilMaj {
    std::mutex m;
    std::condition_variable cv;
    bool arrete = false;
};

struct EtatMajs {
    explicit EtatMajs(ServicesMaj s) : services(std::move(s)) {}
    // Waits for a check of the thread in progress, then stops the thread.
    ~EtatMajs() {
        {
            std::lock_guard g(arret->m);
            arret->arrete = true;
        }
        arret->cv.notify_all();
    }
    EtatMajs(const EtatMajs&) = delete;
    EtatMajs& operator=(const EtatMajs&) = delete;

    const ServicesMaj services;
    // The offer of the last successful check.
    Verrou<std::optional<EnregistrementMaj>> trouvee;
    Verrou<VueEtatMajs> vue;
    // True from an installation's last refusal until it fails; one per
    // process since the program holds one state.
    std::atomic<bool> installation_en_cours{false};
    const std::shared_ptr<ArretFilMaj> arret = std::make_shared<ArretFilMaj>();
};

}  // namespace pixomare
