/*
 * Gathers every module's command registration into one call on a single dispatcher, so the set-up
 * attaches all page command bodies in one place. Each module function adds the names it owns
 * through Aiguilleur::enregistrer, which throws for a name outside the known list.
 */
#include "application/commandes/enregistrement.hpp"

#include "application/commandes/commandes_application.hpp"
#include "application/fenetre_principale.hpp"
#include "application/lancement/commandes_lancement.hpp"
#include "application/maj/commandes_maj.hpp"
#include "application/menu/services_menu.hpp"
#include "captures/commandes_bibliotheque.hpp"
#include "captures/commandes_dossier.hpp"
#include "captures/commandes_ecran.hpp"
#include "captures/commandes_fichiers.hpp"
#include "captures/commandes_raccourcis.hpp"
#include "captures/selection/commandes_selection.hpp"
#include "captures/selection/ouverture_selection.hpp"
#include "compagnons/commandes_vignettes.hpp"
#include "compagnons/epingles.hpp"
#include "compagnons/menus_pastille.hpp"
#include "compagnons/pastille.hpp"
#include "video/commandes_video.hpp"

namespace pixomare {

void enregistrer_toutes_les_commandes(Aiguilleur& aiguilleur) {
    enregistrer_commandes_application(aiguilleur);
    enregistrer_commandes_lancement(aiguilleur);
    enregistrer_commandes_maj(aiguilleur);
    enregistrer_commandes_principale(aiguilleur);
    enregistrer_commandes_pastille(aiguilleur);
    enregistrer_commandes_vignettes(aiguilleur);
    // The pastille menus get the selection opener as a function: given an Application, it opens
    // the selection in video mode and returns what ouvrir_selection returns.
    enregistrer_commandes_menus_pastille(aiguilleur,
                                         [](Application& app) { return ouvrir_selection(app, ModeSelection::video); });
    enregistrer_commandes_bibliotheque(aiguilleur);
    enregistrer_commandes_dossier(aiguilleur);
    enregistrer_commandes_ecran(aiguilleur);
    enregistrer_commandes_fichiers(aiguilleur);
    enregistrer_commandes_selection(aiguilleur);
    enregistrer_commandes_video(aiguilleur);
    enregistrer_commandes_raccourcis(aiguilleur);
    enregistrer_commandes_epingles(aiguilleur);
}

}  // namespace pixomare
