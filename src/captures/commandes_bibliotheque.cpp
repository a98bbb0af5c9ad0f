#include "captures/commandes_bibliotheque.hpp"

#include "application/application.hpp"
#include "captures/commande_capture.hpp"
#include "captures/edition.hpp"
#include "captures/formes.hpp"
#include "captures/presse_papiers.hpp"
#include "captures/recherche.hpp"
#include "captures/signaux.hpp"
#include "compagnons/vignettes.hpp"

namespace pixomare {
namespace {

Resultat<Reponse> copier_couleur(Application& app, const Arguments& args, const AppelCommande&) {
    const auto couleur = PIX_ESSAYER(args.texte("couleur"));
    if (!est_couleur_hex(couleur)) return Erreur("Une couleur s'écrit #rrggbb.");
    PIX_VERIFIER(copier_texte(app, couleur));
    return JsonOrdonne(nullptr);
}

Resultat<Reponse> lister(Application& app, const Arguments& args, const AppelCommande&) {
    auto recherche = PIX_ESSAYER(args.texte_optionnel("recherche"));
    auto captures = PIX_ESSAYER(app.runtime().attendre_bloquant([&] { return lister_captures(app, recherche); }));
    // Written after the database is released.
    return ecrire_captures_json(captures);
}

Resultat<Reponse> modifier(Application& app, const Arguments& args, const AppelCommande&) {
    Modification m;
    m.id = PIX_ESSAYER(args.id("id"));
    m.formes = PIX_ESSAYER(args.valeur("formes"));
    m.orientation = PIX_ESSAYER(args.valeur_optionnelle("orientation"));
    m.recadrage = PIX_ESSAYER(args.valeur_optionnelle("recadrage"));
    m.fond = PIX_ESSAYER(args.valeur_optionnelle("fond"));
    m.rendu = PIX_ESSAYER(args.texte_optionnel("rendu"));
    auto modifiee = PIX_ESSAYER(app.runtime().attendre_bloquant([&] { return modifier_capture(app, m); }));
    annoncer_captures_changees(app);
    rafraichir_vignette_modifiee(app, modifiee.capture);
    return capture_json(modifiee.capture);
}

}  // namespace

void enregistrer_commandes_bibliotheque(Aiguilleur& aiguilleur) {
    aiguilleur.enregistrer("captures_copier_couleur", copier_couleur);
    aiguilleur.enregistrer("captures_lister", lister);
    aiguilleur.enregistrer("captures_renommer", commande_texte_sur_capture("titre", ecrire_titre_capture));
    aiguilleur.enregistrer("captures_noter", commande_texte_sur_capture("note", ecrire_note_capture));
    aiguilleur.enregistrer("captures_modifier", modifier);
}

}  // namespace pixomare
