#include "application/commandes/enregistrement.hpp"

#include "application/commandes/commandes_application.hpp"

namespace pixomare {

void enregistrer_toutes_les_commandes(Aiguilleur& aiguilleur) {
    enregistrer_commandes_application(aiguilleur);
}

}  // namespace pixomare
