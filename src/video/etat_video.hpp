#pragma once

#include <atomic>
#include <cstdint>

#include "commun/verrou.hpp"

namespace pixomare {

enum class PhaseVideo { aucun, prepare, decompte, enregistrement, pause };

struct EnregistrementVideo {
    PhaseVideo phase = PhaseVideo::aucun;
};

struct EtatVideo {
    Verrou<EnregistrementVideo> enregistrement;
    // Gives every preparation a new id; taken outside the lock.
    std::atomic<uint64_t> compteur_preparations{0};
};

}  // namespace pixomare
