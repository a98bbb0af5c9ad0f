#include "application/commandes/enregistrement.hpp"

#include "application/commandes/commandes_application.hpp"
#include "captures/commandes_ecran.hpp"

namespace pixomare {

void enregistrer_toutes_les_commandes(Aiguilleur& aiguilleur) {
    enregistrer_commandes_application(aiguilleur);
    enregistrer_commandes_ecran(aiguilleur);
}

}  // namespace pixomare
