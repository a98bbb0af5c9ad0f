#pragma once

#include "commun/resultat.hpp"
#include "plateforme/entrees_souris.hpp"
#include "video/etat_effets.hpp"

namespace pixomare {

// Takes the effect clock's start now and starts the mouse intake: every
// event of the desktop is stamped on `horloge` against that start, placed
// relative to `origine_zone` and queued for recueillir_entrees. Call it
// before the record is shared. The error is the source's French text.
Resultat<void> ecouter_souris(EtatEffets& effets, SourceEntreesSouris& source, HorlogeVideo horloge);

// Takes the queued events into the record, without waiting; the caller
// holds its lock. Moves closer than 1/30 s to a logged move are left out
// of the log, and a press while the drawing layer shows is logged as a move.
void recueillir_entrees(EtatEffets& effets);

}  // namespace pixomare
