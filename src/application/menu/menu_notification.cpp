/*
 * Builds the notification icon and its menu at set-up and applies later changes to them.
 * construire_zone_notification wires the choice and left-click handlers, creates the icon with the
 * full item list and only then registers EtatMenu. Every run-time change goes through sur_menu,
 * which posts to the main thread and does nothing unless both the platform menus and EtatMenu
 * exist. abonner_menu_notification turns delayed-capture and last-zone notices into such changes.
 */
#include "application/menu/menu_notification.hpp"

#include "contexte/application.hpp"
#include "application/menu/etat_menu.hpp"
#include "application/menu/services_menu.hpp"
#include "application/menu/traiter_menu.hpp"
#include "captures/avis_captures.hpp"
#include "captures/differe.hpp"
#include "compagnons/pastille.hpp"
#include "video/scenes.hpp"

namespace pixomare {
namespace {

// Any thread: menu work happens on the main thread.
template <class F>
void sur_menu(Application& app, F f) {
    // The check is made when the task runs, not when it is posted, so a change posted before
    // EtatMenu is registered is dropped.
    app.runtime().poster_main([&app, f = std::move(f)] {
        if (Menus* m = app.menus(); m && app.etats().essayer<EtatMenu>()) f(*m);
    });
}

}  // namespace

std::vector<ElementMenu> construire_menu_notification(bool derniere_zone, const std::vector<ElementMenu>& filmer) {
    // Counting from 0 with the separator, "Quitter" is index 10, the value of POSITION_MAJ; adding
    // or removing items above it moves that match. "derniere" starts enabled only when a last zone
    // exists, and the delay's cancel item starts disabled.
    return {
        ElementMenu::action("zone", "Capturer une zone"),
        ElementMenu::action("texte", "Copier le texte d'une zone"),
        ElementMenu::sous_menu("filmer", "Filmer", filmer),
        ElementMenu::action("derniere", "Reprendre la dernière zone", derniere_zone),
        ElementMenu::action("ecran", "Écran entier"),
        menu_ecran_entier_differe(),
        ElementMenu::action("differe-annuler", "Annuler la capture différée", false),
        ElementMenu::separateur(),
        ElementMenu::action("galerie", "Galerie"),
        ElementMenu::action("reglages", "Réglages"),
        ElementMenu::action("quitter", "Quitter"),
    };
}

ElementMenu element_maj() { return ElementMenu::action("maj", "Installer la mise à jour"); }

Resultat<void> construire_zone_notification(Application& app) {
    Menus* menus = app.menus();
    if (!menus) return Erreur(MENU_ABSENT);
    const bool derniere = derniere_zone_presente(app);
    std::vector<std::pair<int64_t, std::string>> scenes;
    if (auto s = lire_scenes(app)) scenes = std::move(s->lisibles);
    menus->sur_choix([&app](const std::string& id) { traiter_menu(app, id); });
    menus->sur_clic_gauche([&app] { montrer_pastille(app); });
    IconeNotification icone{"pixomare", infobulle_icone(app), app.contexte().icone};
    PIX_VERIFIER(menus->creer_icone(icone, construire_menu_notification(derniere, construire_menu_filmer(scenes))));
    // EtatMenu is registered only after the icon exists, so sur_menu tasks that run earlier find
    // no state and are skipped.
    app.etats().enregistrer<EtatMenu>();
    return {};
}

void activer_menu_derniere(Application& app) {
    sur_menu(app, [](Menus& m) { (void)m.activer("derniere", true); });
}

void activer_menu_differe_annuler(Application& app, bool actif) {
    sur_menu(app, [actif](Menus& m) { (void)m.activer("differe-annuler", actif); });
}

void changer_infobulle_icone(Application& app, std::string texte) {
    sur_menu(app, [texte = std::move(texte)](Menus& m) { (void)m.changer_infobulle(texte); });
}

std::string infobulle_icone(const Application& app) {
    return app.contexte().nom_produit + " " + app.contexte().version;
}

void montrer_menu_maj(Application& app, const std::string& version) {
    sur_menu(app, [&app, version](Menus& m) {
        // The same lock guards the flag in actualiser_entree_maj, so both paths work from one
        // value.
        auto insere = app.etat<EtatMenu>().maj_insere.verrouiller();
        if (!insere) return;
        ElementMenu e = element_maj();
        e.libelle += " " + version;
        // Already shown: only the label changes, so repeated offers never add a second item.
        if (**insere) {
            (void)m.changer_libelle("maj", e.libelle);
            return;
        }
        // The flag is set only when the insertion succeeds, so a refused insertion is tried again
        // on the next call.
        if (m.inserer(POSITION_MAJ, e)) **insere = true;
    });
}

void cacher_menu_maj(Application& app) {
    sur_menu(app, [&app](Menus& m) {
        auto insere = app.etat<EtatMenu>().maj_insere.verrouiller();
        if (!insere || !**insere) return;
        // Likewise the flag is cleared only when the removal succeeds.
        if (m.retirer("maj")) **insere = false;
    });
}

void abonner_menu_notification(Application& app) {
    app.avis().ecouter<AvisDiffere>([&app](const AvisDiffere& e) {
        activer_menu_differe_annuler(app, e.reste.has_value());
        // While a delay runs the tooltip counts down, so reste 5 gives "Pixomare : capture dans 5
        // s"; once reste is empty the resting tooltip returns and the cancel item is disabled.
        changer_infobulle_icone(
            app, e.reste ? "Pixomare : capture dans " + std::to_string(*e.reste) + " s" : infobulle_icone(app));
    });
    app.avis().ecouter<AvisDerniereZone>([&app](const AvisDerniereZone&) { activer_menu_derniere(app); });
}

}  // namespace pixomare
