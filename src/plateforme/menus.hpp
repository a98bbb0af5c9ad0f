#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commun/image.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

// The answer when no notification area was provided.
inline constexpr const char* MENU_ABSENT = "Menu de notification absent.";

struct ElementMenu {
    enum class Genre { action, separateur, sous_menu };
    Genre genre = Genre::action;
    // Items are found by id; a submenu's id names the submenu itself.
    std::string id;
    std::string libelle;
    bool actif = true;
    std::vector<ElementMenu> enfants;

    static ElementMenu action(std::string id, std::string libelle, bool actif = true) {
        return {Genre::action, std::move(id), std::move(libelle), actif, {}};
    }
    static ElementMenu separateur() { return {Genre::separateur, {}, {}, true, {}}; }
    static ElementMenu sous_menu(std::string id, std::string libelle, std::vector<ElementMenu> enfants) {
        return {Genre::sous_menu, std::move(id), std::move(libelle), true, std::move(enfants)};
    }
};

struct IconeNotification {
    std::string id;
    std::string infobulle;
    ImageRgba image;
};

// The notification-area icon, its menu and the popup menus. Main thread only.
class Menus {
public:
    virtual ~Menus() = default;
    // The menu opens on a right click; a left click (released) calls sur_clic_gauche.
    virtual Resultat<void> creer_icone(const IconeNotification& icone, std::vector<ElementMenu> menu) = 0;
    // The choices of every menu of the process, by item id.
    virtual void sur_choix(std::function<void(const std::string&)> gestionnaire) = 0;
    virtual void sur_clic_gauche(std::function<void()> gestionnaire) = 0;
    virtual Resultat<void> activer(std::string_view id, bool actif) = 0;
    virtual Resultat<void> changer_libelle(std::string_view id, std::string_view libelle) = 0;
    // The icon's tooltip; an error while there is no icon.
    virtual Resultat<void> changer_infobulle(std::string_view texte) = 0;
    virtual Resultat<void> remplacer_sous_menu(std::string_view id, std::vector<ElementMenu> enfants) = 0;
    // Inserts at a position of the top level of the icon's menu.
    virtual Resultat<void> inserer(size_t position, const ElementMenu& element) = 0;
    virtual Resultat<void> retirer(std::string_view id) = 0;
    virtual std::vector<std::string> libelles_sous_menu(std::string_view id) const = 0;
    // Pops a menu at the pointer; its choice goes to sur_choix.
    virtual Resultat<void> afficher_menu(std::vector<ElementMenu> menu) = 0;
};

}  // namespace pixomare
