#pragma once

#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// Stops the recording in progress. The record is taken out first, so a
// second stop finds nothing and succeeds. One that never filmed has its
// windows closed (the foreground going back to the window it was prepared
// over) and its level measuring stopped; a filmed one has its windows closed
// and its file finished where it was filmed. Run it from a task: it waits
// for the blocking pool.
Resultat<void> terminer_video(Application& app);

// The stop as a task that nobody waits for; its failure goes to
// `captures://erreur` and the error stream.
void lancer_arret_video(Application& app);

}  // namespace pixomare
