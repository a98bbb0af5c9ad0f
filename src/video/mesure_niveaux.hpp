#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "commun/verrou.hpp"
#include "video/etat_moteur.hpp"

namespace pixomare {

// The sound-level measuring of one prepared recording. Releasing the handle
// raises the stop flag and lets the thread end by itself, unwaited.
struct MesureNiveaux {
    // The device choice it was started with.
    bool micro = true;
    std::optional<std::string> microId;
    bool sonSysteme = false;
    std::optional<std::string> sortieId;

    std::shared_ptr<std::atomic<bool>> arret = std::make_shared<std::atomic<bool>>(false);
    // Latest levels, measured after the gains.
    std::shared_ptr<Verrou<NiveauxSon>> niveaux = std::make_shared<Verrou<NiveauxSon>>();
    std::shared_ptr<Verrou<NiveauxSon>> gains = std::make_shared<Verrou<NiveauxSon>>(NiveauxSon{1.0f, 1.0f});
    std::shared_ptr<Verrou<std::vector<std::string>>> notes = std::make_shared<Verrou<std::vector<std::string>>>();
    std::thread fil;

    MesureNiveaux() = default;
    MesureNiveaux(MesureNiveaux&&) noexcept = default;
    MesureNiveaux& operator=(MesureNiveaux&& autre) noexcept {
        if (this != &autre) {
            liberer();
            micro = autre.micro;
            microId = std::move(autre.microId);
            sonSysteme = autre.sonSysteme;
            sortieId = std::move(autre.sortieId);
            arret = std::move(autre.arret);
            niveaux = std::move(autre.niveaux);
            gains = std::move(autre.gains);
            notes = std::move(autre.notes);
            fil = std::move(autre.fil);
        }
        return *this;
    }
    ~MesureNiveaux() { liberer(); }

private:
    void liberer() {
        if (arret) arret->store(true);
        if (fil.joinable()) fil.detach();
    }
};

}  // namespace pixomare
