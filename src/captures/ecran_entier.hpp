#pragma once

#include "commun/json_strict.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// The whole monitor under the cursor as a new capture; the capture's JSON.
// Waits for the blocking pool: run it from a task.
Resultat<JsonOrdonne> lancer_ecran_entier(Application& app);

// The last zone kept, taken again on the same monitor; every failure is
// reported on `captures://erreur`. Run it from a task.
void reprendre_derniere_zone(Application& app);

// Entry points for menus and shortcuts: return at once, the work runs as a
// task and reports its failures itself.
void declencher_ecran_entier(Application& app);
void declencher_derniere_zone(Application& app);

}  // namespace pixomare
