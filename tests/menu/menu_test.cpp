/*
 * Tests the notification menu in three parts: reading item ids into actions, building the items
 * with their labels and order, and an application wired to fake menus updating them. The id test
 * checks the genre of every case, and the number, pin number or action only for the genres that
 * carry one. The last test drives the application through its menu calls and checks the fake menus
 * after t.boucle.pomper(). It also checks what choosing an item does.
 */
#include <gtest/gtest.h>

#include "application/menu/etat_menu.hpp"
#include "application/menu/menu_notification.hpp"
#include "video/scenes.hpp"
#include "application/menu/traiter_menu.hpp"
#include "faux/application_test.hpp"
#include "faux/menus_faux.hpp"

using namespace pixomare;
using G = ActionMenu::Genre;

TEST(Menu, LectureDesIds) {
    struct Cas {
        const char* id;
        G genre;
        int64_t nombre = 0;
        const char* numero = "";
        const char* action = "";
    } cas[] = {
        {"zone", G::zone},
        {"texte", G::texte},
        {"video", G::video},
        {"ecran", G::ecran},
        {"derniere", G::derniere},
        {"galerie", G::galerie},
        {"reglages", G::reglages},
        {"quitter", G::quitter},
        {"maj", G::maj},
        {"differe-annuler", G::differe_annuler},
        {"differe-5", G::differe, 5},
        {"differe-4", G::differe, 4},
        {"differe-+10", G::differe, 10},
        {"differe--5", G::rien},
        {"differe-", G::rien},
        {"differe-99999999999", G::rien},
        {"scene-+7", G::scene, 7},
        {"scene-7", G::scene, 7},
        {"scene--3", G::scene, -3},
        {"scene-", G::rien},
        {"scene-7a", G::rien},
        {"epingle-3@origine", G::epingle, 0, "3", "origine"},
        {"epingle-3", G::rien},
        {"epingle-12@a@b", G::epingle, 0, "12", "a@b"},
        {"capture-menu-montrer@42", G::montrer_capture, 42},
        {"capture-menu-ouvrir@42", G::rien},
        {"capture-menu-montrer@x", G::rien},
        {"Zone", G::rien},
        {"zone ", G::rien},
        {"", G::rien},
        {"inconnu", G::rien},
    };
    // Delays take an optional "+" but no "-". A "differe-" with no number or an 11-digit count
    // gives rien. Scene ids accept either sign. An epingle id needs an "@" and splits at the first
    // one, so "12@a@b" keeps "a@b" as its action. Only "capture-menu-montrer@" followed by a
    // number is read. Ids are case- and space-sensitive.
    for (const auto& c : cas) {
        const auto a = lire_id_menu(c.id);
        EXPECT_EQ(a.genre, c.genre) << c.id;
        if (c.genre == G::differe) {
            EXPECT_EQ(a.secondes, c.nombre) << c.id;
        }
        if (c.genre == G::scene || c.genre == G::montrer_capture) {
            EXPECT_EQ(a.id, c.nombre) << c.id;
        }
        if (c.genre == G::epingle) {
            EXPECT_EQ(a.numero, c.numero);
            EXPECT_EQ(a.action, c.action);
        }
    }
}

namespace {
// Flattens a menu so it can be compared as one vector: separators become "---", other items
// "id|label", with "|inactif" added to disabled ones.
std::vector<std::string> resume(const std::vector<ElementMenu>& menu) {
    std::vector<std::string> r;
    for (const auto& e : menu)
        r.push_back(e.genre == ElementMenu::Genre::separateur ? "---"
                                                              : e.id + "|" + e.libelle + (e.actif ? "" : "|inactif"));
    return r;
}
}  // namespace

TEST(Menu, ElementsLibellesEtOrdre) {
    // With no scene, the Filmer submenu ends in a disabled placeholder after its separator. With
    // scenes, each gets "scene-<id>" and its name unchanged, "&" included.
    const auto sans_scene = construire_menu_filmer({});
    EXPECT_EQ(resume(sans_scene), (std::vector<std::string>{"video|Une zone ou une fenêtre…", "---",
                                                            "scene-aucune|Aucune scène enregistrée|inactif"}));
    const auto scenes = construire_menu_filmer({{4, "Démo & test"}, {9, "Tuto"}});
    EXPECT_EQ(resume(scenes), (std::vector<std::string>{"video|Une zone ou une fenêtre…", "---", "scene-4|Démo & test",
                                                        "scene-9|Tuto"}));

    // The first argument decides whether "derniere" (index 3) is enabled: false leaves it inactive
    // here, and true enables it below.
    const auto menu = construire_menu_notification(false, scenes);
    EXPECT_EQ(resume(menu), (std::vector<std::string>{"zone|Capturer une zone", "texte|Copier le texte d'une zone",
                                                      "filmer|Filmer", "derniere|Reprendre la dernière zone|inactif",
                                                      "ecran|Écran entier", "differe|Écran entier dans…",
                                                      "differe-annuler|Annuler la capture différée|inactif", "---",
                                                      "galerie|Galerie", "reglages|Réglages", "quitter|Quitter"}));
    // Index 5 is "differe", whose children are the three fixed delays.
    EXPECT_EQ(resume(menu[5].enfants),
              (std::vector<std::string>{"differe-3|3 secondes", "differe-5|5 secondes", "differe-10|10 secondes"}));
    EXPECT_TRUE(construire_menu_notification(true, scenes)[3].actif);
}

TEST(Menu, IconeMajEtActions) {
    test::ApplicationDeTest t;
    test::MenusFaux menus;
    t.app->definir_menus(menus);
    // Building the zone sets the tooltip to the name and version and puts the 11 base items in
    // place.
    ASSERT_TRUE(construire_zone_notification(*t.app));
    EXPECT_EQ(menus.icone.infobulle, "Pixomare 0.24.0");
    EXPECT_EQ(menus.menu.size(), 11u);

    // A second show does not add another item; it only changes the label. The update item sits at
    // POSITION_MAJ, just before "quitter". A second hide is also harmless.
    montrer_menu_maj(*t.app, "0.25.0");
    montrer_menu_maj(*t.app, "0.25.1");  // already in: only the label changes
    t.boucle.pomper();
    ASSERT_EQ(menus.menu.size(), 12u);
    EXPECT_EQ(menus.menu[POSITION_MAJ].id, "maj");
    EXPECT_EQ(menus.menu[POSITION_MAJ].libelle, "Installer la mise à jour 0.25.1");
    EXPECT_EQ(menus.menu[POSITION_MAJ + 1].id, "quitter");
    cacher_menu_maj(*t.app);
    cacher_menu_maj(*t.app);
    t.boucle.pomper();
    EXPECT_EQ(menus.menu.size(), 11u);

    // Both items start disabled and become enabled once the loop has run.
    activer_menu_derniere(*t.app);
    activer_menu_differe_annuler(*t.app, true);
    t.boucle.pomper();
    EXPECT_TRUE(test::MenusFaux::trouver(menus.menu, "derniere")->actif);
    EXPECT_TRUE(test::MenusFaux::trouver(menus.menu, "differe-annuler")->actif);

    // Choosing "quitter" ends the loop with code 0. Choosing "galerie" opens the main window on
    // the "galerie" fragment.
    menus.choix("quitter");
    EXPECT_EQ(t.boucle.code_quitte, 0);
    menus.choix("galerie");
    EXPECT_EQ(t.fenetres.fenetres.at("principale").fragment, "galerie");
}
