// The notification-area icon in a real XEmbed tray (trayer) under Xvfb.
#include "plateforme/gtk/menus_gtk.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <signal.h>

#include "outils/dossier_temp.hpp"
#include "outils/processus.hpp"

using namespace pixomare;
using namespace std::chrono_literals;

namespace {

// Runs every pending GTK event without blocking.
void pomper_gtk() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

template <class P>
bool attendre_gtk(P pred, std::chrono::milliseconds delai = 15s) {
    return test::attendre_que(
        [&] {
            pomper_gtk();
            return pred();
        },
        delai);
}

// A menu counts as open when some mapped popup toplevel directly holds a GtkMenu.
bool menu_ouvert() {
    bool ouvert = false;
    GList* fenetres = gtk_window_list_toplevels();
    for (GList* l = fenetres; l; l = l->next)
        if (gtk_widget_get_mapped(GTK_WIDGET(l->data)) &&
            gtk_window_get_window_type(GTK_WINDOW(l->data)) == GTK_WINDOW_POPUP)
            if (GTK_IS_MENU(gtk_bin_get_child(GTK_BIN(l->data)))) ouvert = true;
    g_list_free(fenetres);
    return ouvert;
}

// Moves the pointer to (x, y) and clicks button 1 (left) or 3 (right) through xdotool; a non-zero
// exit status fails the test.
void cliquer(int x, int y, int bouton) {
    const std::string cmd =
        "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click " + std::to_string(bouton);
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace

TEST(MenusGtk, IconeDansLaZoneDeNotificationEtMenuAuClicDroit) {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "pas d'écran X";
    test::DossierTemp d;
    test::Processus tray("/usr/bin/trayer",
                         {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32"}, {},
                         d / "trayer");

    auto menus = creer_menus_gtk();
    std::vector<std::string> choix;
    int clics = 0;
    menus->sur_choix([&](const std::string& id) { choix.push_back(id); });
    menus->sur_clic_gauche([&] { ++clics; });
    ImageRgba image{32, 32, std::vector<uint8_t>(32 * 32 * 4, 200)};
    // Two actions around a separator, so the first item is "zone".
    ASSERT_TRUE(menus->creer_icone({"pixomare", "Pixomare 0.24.0", image},
                                   {ElementMenu::action("zone", "Capturer une zone"), ElementMenu::separateur(),
                                    ElementMenu::action("quitter", "Quitter")}));

    // Our status icon is the tray's plug; the panel may still be moving it
    // when it first maps, so each click is aimed again.
    auto zone_icone = [] {
        // Keeps the screen rectangle of the last mapped GtkPlug, or a zero-sized one when none is
        // mapped.
        GdkRectangle zone{};
        GList* fenetres = gtk_window_list_toplevels();
        for (GList* l = fenetres; l; l = l->next) {
            GtkWidget* w = GTK_WIDGET(l->data);
            if (gtk_widget_get_mapped(w) && GTK_IS_PLUG(w)) {
                GdkWindow* g = gtk_widget_get_window(w);
                gdk_window_get_origin(g, &zone.x, &zone.y);
                zone.width = gdk_window_get_width(g);
                zone.height = gdk_window_get_height(g);
            }
        }
        g_list_free(fenetres);
        return zone;
    };
    // A width of 0 means the tray has not embedded the icon yet.
    ASSERT_TRUE(attendre_gtk([&] { return zone_icone().width > 0; })) << "the tray did not embed the icon";
    GdkRectangle zone{};
    // Up to five left clicks at the icon's centre, each waited for up to 2 s, stopping at the
    // first one that registers. A plug at (1200, 0) sized 32 × 32 is clicked at (1216, 16).
    for (int essai = 0; essai < 5 && clics == 0; ++essai) {
        zone = zone_icone();
        cliquer(zone.x + zone.width / 2, zone.y + zone.height / 2, 1);
        attendre_gtk([&] { return clics > 0; }, 2s);
    }
    // Exactly one click, so no retry was counted twice.
    ASSERT_EQ(clics, 1);
    EXPECT_FALSE(menu_ouvert()) << "a left click opens no menu";

    // The right click reuses the last position that was aimed at.
    cliquer(zone.x + zone.width / 2, zone.y + zone.height / 2, 3);
    ASSERT_TRUE(attendre_gtk([&] { return menu_ouvert(); })) << "a right click opens the menu";
    // The right click must not count as a left click.
    EXPECT_EQ(clics, 1);

    // Keyboard choice of the first item reaches the handler by its id.
    ASSERT_EQ(std::system("xdotool key Down Return"), 0);
    ASSERT_TRUE(attendre_gtk([&] { return !choix.empty(); }));
    EXPECT_EQ(choix.front(), "zone");
    tray.signaler(SIGTERM);
}

// Eleven actions then the Filmer submenu. The update entry is inserted at 10, removed, inserted
// again under the same id and relabelled, and then the submenu is replaced.
TEST(MenusGtk, MajInsereeRetireeEtReinseree) {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "pas d'écran X";
    auto menus = creer_menus_gtk();
    std::vector<ElementMenu> m;
    for (int i = 0; i < 11; ++i) m.push_back(ElementMenu::action("e" + std::to_string(i), "E" + std::to_string(i)));
    m.push_back(ElementMenu::sous_menu("filmer", "Filmer", {ElementMenu::action("video", "Une zone ou une fenêtre…")}));
    ASSERT_TRUE(menus->creer_icone({"pixomare", "Pixomare", {}}, m));
    ASSERT_TRUE(menus->inserer(10, ElementMenu::action("maj", "Installer la mise à jour 1.0")));
    ASSERT_TRUE(menus->retirer("maj"));
    ASSERT_TRUE(menus->inserer(10, ElementMenu::action("maj", "Installer la mise à jour 2.0")));
    ASSERT_TRUE(menus->changer_libelle("maj", "Installer la mise à jour 3.0"));
    ASSERT_TRUE(
        menus->remplacer_sous_menu("filmer", {ElementMenu::action("video", "Une zone ou une fenêtre…"),
                                              ElementMenu::separateur(), ElementMenu::action("scene-1", "Démo")}));
    // The separator has no label, so the three-entry submenu yields two labels.
    EXPECT_EQ(menus->libelles_sous_menu("filmer"), (std::vector<std::string>{"Une zone ou une fenêtre…", "Démo"}));
    // An id that was never given is refused.
    EXPECT_FALSE(menus->activer("absent", true));
}

TEST(MenusGtk, SousMenuRemplaceOublieSesAnciensElements) {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "pas d'écran X";
    auto menus = creer_menus_gtk();
    auto scenes = [](std::vector<ElementMenu> liste) {
        return std::vector<ElementMenu>{ElementMenu::action("video", "Une zone ou une fenêtre…"),
                                        ElementMenu::sous_menu("scenes", "Scènes", std::move(liste))};
    };
    ASSERT_TRUE(menus->creer_icone(
        {"pixomare", "Pixomare", {}},
        {ElementMenu::sous_menu("filmer", "Filmer", scenes({ElementMenu::action("scene-1", "Démo")}))}));

    ASSERT_TRUE(menus->remplacer_sous_menu("filmer", scenes({ElementMenu::action("scene-2", "Atelier")})));
    // The new scene-2 entry is reachable right after the replacement.
    EXPECT_TRUE(menus->activer("scene-2", false));

    // Ids reused by the new items reach the new items; the others, nested
    // ones included, are refused.
    ASSERT_TRUE(menus->remplacer_sous_menu("filmer", {ElementMenu::action("video", "Une zone ou une fenêtre…")}));
    EXPECT_TRUE(menus->changer_libelle("video", "Filmer une zone"));
    EXPECT_EQ(menus->libelles_sous_menu("filmer"), std::vector<std::string>{"Filmer une zone"});
    for (const char* ancien : {"scene-1", "scene-2", "scenes"}) {
        const auto activation = menus->activer(ancien, false);
        ASSERT_FALSE(activation) << ancien;
        // The refusal names the id it could not find.
        EXPECT_EQ(activation.error(), "Élément de menu introuvable : " + std::string(ancien));
        EXPECT_FALSE(menus->changer_libelle(ancien, "x")) << ancien;
    }
    // The nested submenu that was replaced away has no labels left.
    EXPECT_TRUE(menus->libelles_sous_menu("scenes").empty());
}
