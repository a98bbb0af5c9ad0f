#pragma once

#include <cstdint>

#include "commun/verrou.hpp"

namespace pixomare {

enum class PhaseVideo { aucun, prepare, decompte, enregistrement, pause };

struct EnregistrementVideo {
    PhaseVideo phase = PhaseVideo::aucun;
    // Gives every preparation a new id.
    uint64_t compteur_preparations = 0;
};

struct EtatVideo {
    Verrou<EnregistrementVideo> enregistrement;
};

}  // namespace pixomare
