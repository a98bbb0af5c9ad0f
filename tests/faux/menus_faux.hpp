/*
 * Fake `Menus` that keeps the tray icon and its menu as an in-memory tree of `ElementMenu`
 * records, so tests can inspect and edit them directly. `creer_icone` stores the icon and the
 * top-level items. `activer`, `changer_libelle` and `remplacer_sous_menu` then find their item
 * anywhere in that tree through the recursive `trouver`. `afficher_menu` only records the last
 * popup. The stored `choix` and `clic` callbacks let a test play the user's choices and clicks by
 * hand. Until `creer_icone` has run, every lookup by id answers "absent".
 */
#pragma once

#include "plateforme/menus.hpp"

namespace pixomare::test {

// The icon's menu as a tree of records.
class MenusFaux final : public Menus {
public:
    std::vector<ElementMenu> menu;
    std::vector<ElementMenu> dernier_popup;
    IconeNotification icone;
    std::function<void(const std::string&)> choix;
    std::function<void()> clic;

    Resultat<void> creer_icone(const IconeNotification& i, std::vector<ElementMenu> m) override {
        icone = i;
        menu = std::move(m);
        return {};
    }
    void sur_choix(std::function<void(const std::string&)> g) override { choix = std::move(g); }
    void sur_clic_gauche(std::function<void()> g) override { clic = std::move(g); }
    Resultat<void> activer(std::string_view id, bool actif) override {
        auto* e = trouver(menu, id);
        if (!e) return Erreur("absent");
        e->actif = actif;
        return {};
    }
    Resultat<void> changer_infobulle(std::string_view texte) override {
        icone.infobulle = texte;
        return {};
    }
    Resultat<void> changer_libelle(std::string_view id, std::string_view l) override {
        auto* e = trouver(menu, id);
        if (!e) return Erreur("absent");
        e->libelle = l;
        return {};
    }
    Resultat<void> remplacer_sous_menu(std::string_view id, std::vector<ElementMenu> enfants) override {
        auto* e = trouver(menu, id);
        if (!e) return Erreur("absent");
        e->enfants = std::move(enfants);
        return {};
    }
    Resultat<void> inserer(size_t position, const ElementMenu& e) override {
        // The position is clamped to the menu's size: inserting at 10 into three items appends at
        // index 3 instead of overrunning.
        menu.insert(menu.begin() + static_cast<long>(std::min(position, menu.size())), e);
        return {};
    }
    Resultat<void> retirer(std::string_view id) override {
        // Only top-level items are searched here, unlike `trouver`; a child's id yields "absent".
        for (auto it = menu.begin(); it != menu.end(); ++it)
            if (it->id == id) {
                menu.erase(it);
                return {};
            }
        return Erreur("absent");
    }
    // Every top-level item with this id contributes its children's labels, with separators
    // skipped; an unknown id gives an empty list.
    std::vector<std::string> libelles_sous_menu(std::string_view id) const override {
        std::vector<std::string> l;
        for (const auto& e : menu)
            if (e.id == id)
                for (const auto& f : e.enfants)
                    if (f.genre != ElementMenu::Genre::separateur) l.push_back(f.libelle);
        return l;
    }
    Resultat<void> afficher_menu(std::vector<ElementMenu> m) override {
        dernier_popup = std::move(m);
        return {};
    }

    // Depth-first and pre-order: an item is matched before its children, and the first match wins.
    // The pointer targets an element of `v`, so any insert into or erase from that vector
    // invalidates it.
    static ElementMenu* trouver(std::vector<ElementMenu>& v, std::string_view id) {
        for (auto& e : v) {
            if (e.id == id) return &e;
            if (auto* f = trouver(e.enfants, id)) return f;
        }
        return nullptr;
    }
};

}  // namespace pixomare::test
