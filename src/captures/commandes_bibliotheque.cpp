#include "captures/commandes_bibliotheque.hpp"

#include "application/application.hpp"
#include "captures/formes.hpp"
#include "captures/presse_papiers.hpp"

namespace pixomare {
namespace {

Resultat<Reponse> copier_couleur(Application& app, const Arguments& args, const AppelCommande&) {
    const auto couleur = PIX_ESSAYER(args.texte("couleur"));
    if (!est_couleur_hex(couleur)) return Erreur("Une couleur s'écrit #rrggbb.");
    PIX_VERIFIER(copier_texte(app, couleur));
    return JsonOrdonne(nullptr);
}

}  // namespace

void enregistrer_commandes_bibliotheque(Aiguilleur& aiguilleur) {
    aiguilleur.enregistrer("captures_copier_couleur", copier_couleur);
}

}  // namespace pixomare
