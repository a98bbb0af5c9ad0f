/*
 * Keeps the menu's update entry in step with the offered version, using EtatMenu's maj_insere
 * flag, held under its lock for the whole change, to know whether the entry is already in the
 * menu.
 */
#include "application/menu/menu_maj.hpp"

#include <cstdio>

#include "application/application.hpp"
#include "application/menu/etat_menu.hpp"

namespace pixomare {
namespace {

void signaler(const std::string& e) { std::fprintf(stderr, "menu de la mise à jour : %s\n", e.c_str()); }

}  // namespace

void actualiser_entree_maj(Application& app, const std::optional<std::string>& disponible) {
    auto* menu = app.etats().essayer<EtatMenu>();
    if (!menu || !menu->maj) return;
    auto insere = menu->maj_insere.verrouiller();
    if (!insere) return;
    if (disponible) {
        if (auto r = menu->maj->changer_texte("Installer la mise à jour " + *disponible); !r) return signaler(r.error());
        // The label is set on every call, so an entry already shown takes a newer version's text
        // without being inserted twice.
        if (**insere) return;
        if (auto r = menu->maj->inserer(POSITION_MAJ); !r) return signaler(r.error());
        **insere = true;
    } else if (**insere) {
        if (auto r = menu->maj->retirer(); !r) return signaler(r.error());
        **insere = false;
    }
}

}  // namespace pixomare
