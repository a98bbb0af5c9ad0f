/*
 * Registers the library page's commands with the dispatcher. Each handler reads its arguments
 * first, so a malformed call fails before any work. It then runs the capture work through
 * attendre_bloquant and answers with JSON. Title and note edits share texte_ordonne, which routes
 * each write through the ordered writer kept in EtatCaptures.
 */
#include "captures/commandes_bibliotheque.hpp"

#include "contexte/application.hpp"
#include "captures/commande_capture.hpp"
#include "captures/edition.hpp"
#include "captures/etat_captures.hpp"
#include "captures/formes.hpp"
#include "captures/presse_papiers.hpp"
#include "captures/recherche.hpp"
#include "captures/signaux.hpp"
#include "captures/avis_captures.hpp"

namespace pixomare {
namespace {

Resultat<Reponse> copier_couleur(Application& app, const Arguments& args, const AppelCommande&) {
    const auto couleur = PIX_ESSAYER(args.texte("couleur"));
    // The text is checked before reaching the clipboard, so only the #rrggbb form is ever copied.
    if (!est_couleur_hex(couleur)) return Erreur("Une couleur s'écrit #rrggbb.");
    PIX_VERIFIER(copier_texte(app, couleur));
    return JsonOrdonne(nullptr);
}

Resultat<Reponse> lister(Application& app, const Arguments& args, const AppelCommande&) {
    auto recherche = PIX_ESSAYER(args.texte_optionnel("recherche"));
    return PIX_ESSAYER(app.runtime().attendre_bloquant([&]() -> Resultat<Reponse> {
        // The list is written as text straight into the reply; fermer runs only after
        // lister_captures_json succeeded.
        JsonEcrit reponse;
        PIX_VERIFIER(lister_captures_json(app, recherche, reponse.texte));
        reponse.fermer();
        return reponse;
    }));
}

Resultat<Reponse> modifier(Application& app, const Arguments& args, const AppelCommande&) {
    Modification m;
    m.id = PIX_ESSAYER(args.id("id"));
    m.formes = PIX_ESSAYER(args.valeur("formes"));
    // Orientation, crop, background and render are optional; only id and formes must be present.
    m.orientation = PIX_ESSAYER(args.valeur_optionnelle("orientation"));
    m.recadrage = PIX_ESSAYER(args.valeur_optionnelle("recadrage"));
    m.fond = PIX_ESSAYER(args.valeur_optionnelle("fond"));
    m.rendu = PIX_ESSAYER(args.texte_optionnel("rendu"));
    auto modifiee = PIX_ESSAYER(app.runtime().attendre_bloquant([&] { return modifier_capture(app, m); }));
    // The change notice and the modified-capture event go out only after the edit succeeded, and
    // the reply is the updated capture.
    annoncer_captures_changees(app);
    app.avis().envoyer(AvisCaptureModifiee{modifiee.capture});
    return capture_json(modifiee.capture);
}

// A field typed and then flushed when the sheet closes arrives twice, each
// on a job of its own: the one writer per capture and field applies them in
// the order the page sent them, so the older text never wins.
CorpsCommande texte_ordonne(std::string cle, ActionTexteCapture action) {
    return [cle = std::move(cle), action](Application& app, const Arguments& args,
                                          const AppelCommande& appel) -> Resultat<Reponse> {
        const auto id = PIX_ESSAYER(args.id("id"));
        std::string texte = PIX_ESSAYER(args.texte(cle));
        PIX_VERIFIER(app.runtime().attendre_bloquant([&] {
            // The writer key joins id and field, as in "42/note", so one capture's title and note
            // are ordered separately, each by appel.ordre.
            return app.etat<EtatCaptures>().textes.ecrire(std::to_string(id) + "/" + cle, appel.ordre, std::move(texte),
                                                          [&](const std::string& v) { return action(app, id, v); });
        }));
        return JsonOrdonne(nullptr);
    };
}

}  // namespace

void enregistrer_commandes_bibliotheque(Aiguilleur& aiguilleur) {
    aiguilleur.enregistrer("captures_copier_couleur", copier_couleur);
    aiguilleur.enregistrer("captures_lister", lister);
    aiguilleur.enregistrer("captures_renommer", texte_ordonne("titre", ecrire_titre_capture));
    aiguilleur.enregistrer("captures_noter", texte_ordonne("note", ecrire_note_capture));
    aiguilleur.enregistrer("captures_modifier", modifier);
}

}  // namespace pixomare
