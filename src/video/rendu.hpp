#pragma once

#include <memory>

#include "video/etat_moteur.hpp"

namespace pixomare {

// The render thread's body: 30 frames per second of filmed time, paused
// time left out, each the latest zone image, sent to the encoder with its
// timestamp; ends at the end time, on the stop flag or on a failure (which
// it records).
void fil_rendu(std::shared_ptr<EtatMoteur> moteur);

}  // namespace pixomare
