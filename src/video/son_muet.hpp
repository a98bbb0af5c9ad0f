#pragma once

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "video/etat_moteur.hpp"

namespace pixomare {

// The sound thread while no sound source is opened: it reports no note at
// once, then gives the encoder silence up to the filmed time, turn after
// turn, so the sound track runs beside the picture; ends at the end time or
// on the stop flag.
void fil_son_muet(std::shared_ptr<EtatMoteur> moteur, std::promise<std::vector<std::string>> rapport);

}  // namespace pixomare
