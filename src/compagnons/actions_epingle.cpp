/*
 * Handles pin windows: their context menu, the commands a pin sends for itself, and the actions
 * run when a menu item is chosen. A menu id is PREFIXE_EPINGLE, then the action, "@" and the
 * label, so a chosen item names both the action and the pin. Open pins are kept in EtatEpingles
 * and read under its poisoning lock. Window work goes to the main thread through sur_main. Copies
 * to the clipboard run off the main thread, through the blocking pool or inline on a pool thread.
 */
#include "compagnons/actions_epingle.hpp"

#include <memory>

#include "contexte/application.hpp"
#include "captures/capture.hpp"
#include "captures/dossier_captures.hpp"
#include "captures/fichiers_capture.hpp"
#include "captures/presse_papiers.hpp"
#include "captures/signaux.hpp"
#include "compagnons/etat_epingles.hpp"
#include "plateforme/png.hpp"

namespace pixomare {
namespace {

std::string id_menu(std::string_view action, std::string_view label) {
    return std::string(PREFIXE_EPINGLE) + std::string(action) + "@" + std::string(label);
}

// Gives the capture id of an open pin. A poisoned map and an unknown label give different errors.
Resultat<int64_t> id_capture_epingle(Application& app, const std::string& label) {
    auto g = app.etat<EtatEpingles>().ouvertes.verrouiller();
    if (!g) return Erreur(EPINGLES_INCOHERENTES);
    const auto it = (**g).find(label);
    if (it == (**g).end()) return Erreur(EPINGLE_DISPARUE);
    return it->second.id;
}

// Only a pin may call the pin commands, for itself: another window's call
// would otherwise close or menu that window.
Resultat<Reponse> epingle_menu(Application& app, const Arguments&, const AppelCommande& appel) {
    // appel.label is the label of the calling window; a caller that is not a pin is refused as if
    // its pin had gone.
    if (!est_label_epingle(appel.label)) return Erreur(EPINGLE_DISPARUE);
    auto menu = menu_epingle_elements(appel.label);
    // The native menu is shown on the main thread. sur_main waits for the result, and PIX_VERIFIER
    // returns any error from the command.
    PIX_VERIFIER(app.runtime().sur_main([&app, menu = std::move(menu)]() mutable -> Resultat<void> {
        Menus* menus = app.menus();
        if (!menus) return Erreur("Menu de l'épingle impossible : aucun menu natif");
        if (auto r = menus->afficher_menu(std::move(menu)); !r)
            return Erreur("Menu de l'épingle impossible à ouvrir : " + r.error());
        return {};
    }));
    return JsonOrdonne(nullptr);
}

Resultat<Reponse> epingle_copier(Application& app, const Arguments&, const AppelCommande& appel) {
    // attendre_bloquant runs the copy inline when this command is already on a pool thread;
    // otherwise it hands the copy to the blocking pool and waits.
    PIX_VERIFIER(app.runtime().attendre_bloquant([&app, label = appel.label] { return copier_epingle(app, label); }));
    return JsonOrdonne(nullptr);
}

Resultat<Reponse> epingle_fermer(Application& app, const Arguments&, const AppelCommande& appel) {
    if (est_label_epingle(appel.label)) {
        // app and appel are captured by reference, and sur_main returns only after the lambda has
        // finished.
        app.runtime().sur_main([&app, &appel] {
            if (Fenetres* f = app.fenetres()) fermer_fenetre_epingle(*f, appel.label);
        });
    }
    return JsonOrdonne(nullptr);
}

Resultat<void> action_epingle(Application& app, std::string_view action, const std::string& label,
                              const std::function<Resultat<void>(std::string_view)>& ouvrir_section) {
    if (action == "copier") return copier_epingle(app, label);
    if (action == "galerie") {
        // The gallery opens only if the capture can still be read; the section is "capture-"
        // followed by the id, for example capture-42.
        const int64_t id = PIX_ESSAYER(id_capture_epingle(app, label));
        if (!lire_capture(app, id)) return Erreur("Cette capture n'est plus dans la galerie.");
        return ouvrir_section("capture-" + std::to_string(id));
    }
    if (action == "origine") {
        // Going back to the original size is done by the pin window itself, which gets an event
        // sent to its label only.
        app.evenements().emettre_vers(label, "epingle://origine", JsonOrdonne(nullptr));
        return {};
    }
    if (action == "fermer") {
        // Unlike the epingle_fermer command, closing from the menu reports an error when the pin
        // has already gone.
        return app.runtime().sur_main([&app, &label]() -> Resultat<void> {
            Fenetres* f = app.fenetres();
            if (!f || !f->existe(label)) return Erreur(EPINGLE_DISPARUE);
            fermer_fenetre_epingle(*f, label);
            return {};
        });
    }
    if (action == "tout") {
        app.runtime().sur_main([&app] {
            if (Fenetres* f = app.fenetres()) fermer_toutes_les_epingles(*f);
        });
    }
    // An action that is not recognised falls through to here and succeeds without doing anything.
    return {};
}

}  // namespace

std::vector<ElementMenu> menu_epingle_elements(std::string_view label) {
    return {
        ElementMenu::action(id_menu("copier", label), "Copier"),
        ElementMenu::action(id_menu("galerie", label), "Ouvrir dans la galerie"),
        ElementMenu::action(id_menu("origine", label), "Taille d'origine"),
        ElementMenu::separateur(),
        ElementMenu::action(id_menu("fermer", label), "Fermer"),
        ElementMenu::action(id_menu("tout", label), "Fermer toutes les épingles"),
    };
}

void fermer_fenetre_epingle(Fenetres& fenetres, std::string_view label) {
    // It must not take the focus back while it goes.
    (void)fenetres.refuser_focus(label);
    (void)fenetres.fermer(label);
}

void fermer_toutes_les_epingles(Fenetres& fenetres) {
    // The labels are listed first, and only windows with a pin label are closed.
    for (const auto& label : fenetres.labels())
        if (est_label_epingle(label)) fermer_fenetre_epingle(fenetres, label);
}

Resultat<void> copier_epingle(Application& app, const std::string& label) {
    std::string rendu;
    {
        // Only the rendered file name is copied out under the lock, so reading the file and
        // encoding the PNG happen after the lock is released.
        auto g = app.etat<EtatEpingles>().ouvertes.verrouiller();
        if (!g) return Erreur(EPINGLES_INCOHERENTES);
        const auto it = (**g).find(label);
        if (it == (**g).end()) return Erreur(EPINGLE_DISPARUE);
        rendu = it->second.rendu;
    }
    const auto dossier = PIX_ESSAYER(resoudre_dossier_captures(app));
    // The rendered image is read from the captures folder and encoded as PNG; the bytes are then
    // shared as a constant buffer with copier_png.
    const ImageRgba image = PIX_ESSAYER(lire_image_fichier(chemin_image_epingle(rendu, dossier)));
    auto png = encoder_png(image);
    if (!png) return Erreur("Copie dans le presse-papiers impossible : " + png.error());
    return copier_png(app, std::make_shared<const std::vector<uint8_t>>(std::move(*png)));
}

void traiter_menu_epingle(Application& app, std::string_view action, std::string_view label,
                          const std::function<Resultat<void>(std::string_view)>& ouvrir_section) {
    // The id came back from a menu, but only a pin's label is acted on.
    if (!est_label_epingle(label)) return;
    // traiter_menu_epingle returns nothing, so a failure is reported through
    // signaler_erreur_capture.
    if (auto r = action_epingle(app, action, std::string(label), ouvrir_section); !r)
        signaler_erreur_capture(app, r.error());
}

void enregistrer_commandes_actions_epingle(Aiguilleur& aiguilleur) {
    aiguilleur.enregistrer("epingle_menu", epingle_menu);
    aiguilleur.enregistrer("epingle_copier", epingle_copier);
    aiguilleur.enregistrer("epingle_fermer", epingle_fermer);
}

}  // namespace pixomare
