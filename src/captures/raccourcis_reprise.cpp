/*
 * Clears the capture shortcuts' suspended flag under their lock, returning quietly when there is
 * no capture state or the lock gives nothing.
 */
#include "captures/raccourcis_reprise.hpp"

#include "application/application.hpp"
#include "captures/etat_captures.hpp"

namespace pixomare {

void reprendre_raccourcis(Application& app) {
    auto* etat = app.etats().essayer<EtatCaptures>();
    if (!etat) return;
    if (auto g = etat->raccourcis.verrouiller()) (*g)->suspendu = false;
}

}  // namespace pixomare
