#pragma once

#include <memory>

#include "video/etat_video.hpp"

namespace pixomare::test {

// Recordings in each phase the bar tells apart.
inline EnregistrementVideo enregistrement_prepare() {
    EnregistrementVideo e;
    e.reglages = Reglages{};
    return e;
}

inline EnregistrementVideo enregistrement_en_decompte() { return EnregistrementVideo{}; }

// Filming since `debut` on the engine's clock; paused when `en_pause`.
inline EnregistrementVideo enregistrement_filme(InstantVideo debut = {}, bool en_pause = false) {
    EnregistrementVideo e;
    auto moteur = std::make_shared<EtatMoteur>();
    **moteur->horloge.verrouiller() = debut;
    if (en_pause) (*moteur->pauses.verrouiller())->debut_pause = 0.0;
    e.tournage = Tournage{moteur};
    e.effets = std::make_shared<Verrou<EtatEffets>>();
    return e;
}

}  // namespace pixomare::test
