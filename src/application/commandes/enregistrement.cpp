#include "application/commandes/enregistrement.hpp"

#include "application/commandes/commandes_application.hpp"
#include "application/fenetre_principale.hpp"
#include "application/lancement/commandes_lancement.hpp"
#include "application/maj/commandes_maj.hpp"
#include "captures/commandes_bibliotheque.hpp"
#include "captures/commandes_ecran.hpp"
#include "captures/commandes_fichiers.hpp"
#include "compagnons/pastille.hpp"

namespace pixomare {

void enregistrer_toutes_les_commandes(Aiguilleur& aiguilleur) {
    enregistrer_commandes_application(aiguilleur);
    enregistrer_commandes_lancement(aiguilleur);
    enregistrer_commandes_maj(aiguilleur);
    enregistrer_commandes_principale(aiguilleur);
    enregistrer_commandes_pastille(aiguilleur);
    enregistrer_commandes_bibliotheque(aiguilleur);
    enregistrer_commandes_ecran(aiguilleur);
    enregistrer_commandes_fichiers(aiguilleur);
}

}  // namespace pixomare
