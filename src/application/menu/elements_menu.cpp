/*
 * Lets any thread enable menu items and change the icon's tooltip by posting the change to the
 * main thread, where EtatMenu is looked up when the task runs; the id and text are copied into the
 * task so they do not depend on the caller's storage.
 */
#include "application/menu/elements_menu.hpp"

#include "application/application.hpp"
#include "application/menu/etat_menu.hpp"

namespace pixomare {

void activer_element_menu(Application& app, std::string_view id, bool actif) {
    app.runtime().poster_main([&app, id = std::string(id), actif] {
        auto* menu = app.etats().essayer<EtatMenu>();
        if (menu && menu->activer_element) menu->activer_element(id, actif);
    });
}

void changer_infobulle_icone(Application& app, std::string texte) {
    app.runtime().poster_main([&app, texte = std::move(texte)] {
        auto* menu = app.etats().essayer<EtatMenu>();
        if (menu && menu->changer_infobulle) menu->changer_infobulle(texte);
    });
}

std::string infobulle_icone(const Application& app) { return app.contexte().nom_produit + " " + app.contexte().version; }

}  // namespace pixomare
