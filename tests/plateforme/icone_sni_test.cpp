// The notification-area icon as a StatusNotifierItem, read by a watcher of
// our own over the session bus, as a panel reads it.
#include "plateforme/gtk/menus_gtk.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <signal.h>

#include "application/menu/menu_notification.hpp"
#include "video/scenes.hpp"
#include "outils/bus_prive.hpp"
#include "outils/dossier_temp.hpp"
#include "outils/processus.hpp"
#include "outils/sni.hpp"

using namespace pixomare;
using namespace std::chrono_literals;

namespace {

// Hands test::attendre_que a check that first drains every pending GTK event without blocking and
// then evaluates pred. Replies and signals dispatched on the GTK main loop can therefore arrive
// between checks, within delai (15 s by default).
template <class P>
bool attendre_gtk(P pred, std::chrono::milliseconds delai = 15s) {
    return test::attendre_que(
        [&] {
            while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
            return pred();
        },
        delai);
}

// Label and enabled state of each item of a level; separators as "—".
std::vector<std::pair<std::string, bool>> niveau(const test::ElementDbusmenu& e) {
    std::vector<std::pair<std::string, bool>> r;
    // Only direct children are listed, in their order; a separator's own label is ignored.
    for (const auto& f : e.enfants) r.emplace_back(f.type == "separator" ? "—" : f.libelle, f.actif);
    return r;
}

// Depth-first in child order: a child's whole subtree is searched before its next sibling, so the
// first match in that order wins. The root itself is never compared, and null means no descendant
// has the label.
const test::ElementDbusmenu* trouver(const test::ElementDbusmenu& e, const std::string& libelle) {
    for (const auto& f : e.enfants) {
        if (f.libelle == libelle) return &f;
        if (const auto* g = trouver(f, libelle)) return g;
    }
    return nullptr;
}

// Every test of this program talks on a session bus of its own, set before
// GLib's shared connection is made: a watcher of a test running beside it
// would otherwise take our item, or hide the tray icon another test looks for.
class SessionPrivee : public ::testing::Environment {
public:
    // If BusPrive yields an empty address, the variable is left as it was, and Fixture::SetUp then
    // fails if no address is set at all.
    void SetUp() override {
        m_bus = std::make_unique<test::BusPrive>();
        if (!m_bus->adresse().empty()) g_setenv("DBUS_SESSION_BUS_ADDRESS", m_bus->adresse().c_str(), TRUE);
    }
    void TearDown() override {
        // GLib's shared connection would end the process when its bus goes.
        if (GDBusConnection* c = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_set_exit_on_close(c, FALSE);
            g_object_unref(c);
        }
        // The bus goes only after exit-on-close has been cleared on the shared connection; in the
        // other order its closing could end the test program.
        m_bus.reset();
    }

private:
    // Lives for the whole test program: made in SetUp, released in TearDown.
    std::unique_ptr<test::BusPrive> m_bus;
};
// Registering at namespace scope makes gtest run SetUp before the first test and TearDown after
// the last; gtest takes ownership of the environment object.
[[maybe_unused]] const auto* const SESSION_PRIVEE = ::testing::AddGlobalTestEnvironment(new SessionPrivee);

// The XEmbed icon is shown in the tray.
bool icone_xembed_visible() {
    // A mapped GtkPlug toplevel is the embedded side of an XEmbed tray icon, so one such window is
    // enough.
    bool visible = false;
    GList* fenetres = gtk_window_list_toplevels();
    for (GList* l = fenetres; l; l = l->next)
        if (GTK_IS_PLUG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) visible = true;
    // Only the list is freed; the windows in it are not referenced by it.
    g_list_free(fenetres);
    return visible;
}

// Each test gets a fresh Menus whose chosen ids go to choix and whose left clicks go to clics,
// with the notification menu built from an empty scene list.
struct Fixture : ::testing::Test {
    std::unique_ptr<Menus> menus;
    std::vector<std::string> choix;
    int clics = 0;

    void SetUp() override {
        // Without an X display, every test of this fixture is skipped.
        if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "pas d'écran X";
        // The private bus is ours: without it the item was never tested.
        ASSERT_NE(g_getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "the private session bus did not start";
        menus = creer_menus_gtk();
        menus->sur_choix([this](const std::string& id) { choix.push_back(id); });
        menus->sur_clic_gauche([this] { ++clics; });
        // 32 × 32 × 4 = 4096 bytes, all set to 200.
        ImageRgba image{32, 32, std::vector<uint8_t>(32 * 32 * 4, 200)};
        ASSERT_TRUE(menus->creer_icone({"pixomare", "Pixomare 0.24.0", image},
                                       construire_menu_notification(false, construire_menu_filmer({}))));
    }
};

using IconeSni = Fixture;

}  // namespace

TEST_F(IconeSni, SEnregistreEtExposeSonMenuDansLOrdre) {
    test::VeilleurSni veilleur;
    ASSERT_TRUE(veilleur.pret());
    // Registration is asynchronous, so the watcher's list is checked while GTK events run.
    ASSERT_TRUE(attendre_gtk([&] { return !veilleur.items().empty(); })) << "the item did not register";
    // Only the first item is read; on the private bus the only one to register is this fixture's.
    const std::string item = veilleur.items().front();
    test::ClientSni client;

    EXPECT_EQ(client.texte(item, "Title"), "Pixomare 0.24.0");
    EXPECT_EQ(client.texte(item, "Id"), "pixomare");
    EXPECT_EQ(client.texte(item, "IconName"), "pixomare");
    EXPECT_EQ(client.texte(item, "Status"), "Active");
    EXPECT_EQ(client.texte(item, "ItemIsMenu"), "false");
    // Menu is the object path where the client reads the dbusmenu layout.
    EXPECT_EQ(client.texte(item, "Menu"), "/MenuBar");
    EXPECT_EQ(client.titre_infobulle(item), "Pixomare 0.24.0");

    auto menu = client.disposition(item);
    ASSERT_TRUE(menu);
    // The top level in order: the last-zone and cancel-delayed entries start disabled, and the
    // separator is listed as "—" with enabled true.
    const std::vector<std::pair<std::string, bool>> attendu = {{"Capturer une zone", true},
                                                               {"Copier le texte d'une zone", true},
                                                               {"Filmer", true},
                                                               {"Reprendre la dernière zone", false},
                                                               {"Écran entier", true},
                                                               {"Écran entier dans…", true},
                                                               {"Annuler la capture différée", false},
                                                               {"—", true},
                                                               {"Galerie", true},
                                                               {"Réglages", true},
                                                               {"Quitter", true}};
    EXPECT_EQ(niveau(*menu), attendu);
    const auto* filmer = trouver(*menu, "Filmer");
    ASSERT_TRUE(filmer);
    // "submenu" is the dbusmenu children-display value of an entry that has children.
    EXPECT_EQ(filmer->affichage_enfants, "submenu");
    EXPECT_EQ(niveau(*filmer),
              (std::vector<std::pair<std::string, bool>>{
                  {"Une zone ou une fenêtre…", true}, {"—", true}, {"Aucune scène enregistrée", false}}));
    const auto* differe = trouver(*menu, "Écran entier dans…");
    ASSERT_TRUE(differe);
    EXPECT_EQ(niveau(*differe), (std::vector<std::pair<std::string, bool>>{
                                    {"3 secondes", true}, {"5 secondes", true}, {"10 secondes", true}}));

    // Chosen over D-Bus, an item reaches the handler by its own id.
    const auto* ecran = trouver(*menu, "Écran entier");
    ASSERT_TRUE(ecran);
    // The click sends the numeric dbusmenu id, yet the handler receives the application's own
    // string id.
    ASSERT_TRUE(client.cliquer(item, ecran->id));
    ASSERT_TRUE(attendre_gtk([&] { return !choix.empty(); }));
    EXPECT_EQ(choix, std::vector<std::string>{"ecran"});
    // The 5-second entry of the delayed submenu arrives as "differe-5".
    ASSERT_TRUE(client.cliquer(item, trouver(*menu, "5 secondes")->id));
    ASSERT_TRUE(attendre_gtk([&] { return choix.size() == 2; }));
    EXPECT_EQ(choix.back(), "differe-5");

    // A left click shows the pill; the menu is left to the panel.
    GVariant* r = client.appeler(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                                 g_variant_new("(ii)", 10, 10));
    ASSERT_TRUE(r);
    g_variant_unref(r);
    // Activate at (10, 10) reaches the left-click handler once and adds no menu choice.
    EXPECT_TRUE(attendre_gtk([&] { return clics == 1; }));
    EXPECT_EQ(choix.size(), 2u);
}

TEST_F(IconeSni, LesChangementsDuMenuEtLeDecompteSuivent) {
    test::VeilleurSni veilleur;
    ASSERT_TRUE(attendre_gtk([&] { return !veilleur.items().empty(); }));
    const std::string item = veilleur.items().front();
    test::ClientSni client;

    // The delayed capture's countdown, in the tooltip, announced.
    ASSERT_TRUE(menus->changer_infobulle("Pixomare : capture dans 3 s"));
    // Waits for at least one tooltip-change announcement before reading the new title.
    EXPECT_TRUE(attendre_gtk([&] { return client.nouvelles_infobulles() >= 1; }));
    EXPECT_EQ(client.titre_infobulle(item), "Pixomare : capture dans 3 s");

    ASSERT_TRUE(menus->activer("differe-annuler", true));
    ASSERT_TRUE(menus->activer("derniere", true));
    // Two scenes, ids 7 and 9, give Filmer four children: the zone entry, a separator, then one
    // per scene.
    ASSERT_TRUE(menus->remplacer_sous_menu("filmer", construire_menu_filmer({{7, "Bureau"}, {9, "Jeux"}})));
    // Inserting the update entry brings the top level from 11 to 12 entries.
    ASSERT_TRUE(menus->inserer(POSITION_MAJ, element_maj()));
    ASSERT_TRUE(menus->changer_libelle("maj", "Installer la mise à jour 0.25.0"));

    std::optional<test::ElementDbusmenu> menu;
    // The layout is fetched again on each check until all changes show: Filmer has four children,
    // the top level has 12 entries, and entry 10 carries the new 0.25.0 label.
    const auto a_jour = [&] {
        menu = client.disposition(item);
        const auto* f = menu ? trouver(*menu, "Filmer") : nullptr;
        return f && f->enfants.size() == 4 && menu->enfants.size() == 12 &&
               menu->enfants[10].libelle.ends_with("0.25.0");
    };
    // On timeout, the message gives the last top-level count read, or 0 if no layout came back.
    ASSERT_TRUE(attendre_gtk(a_jour)) << (menu ? menu->enfants.size() : 0);
    EXPECT_TRUE(trouver(*menu, "Annuler la capture différée")->actif);
    EXPECT_TRUE(trouver(*menu, "Reprendre la dernière zone")->actif);
    EXPECT_EQ(menu->enfants[10].libelle, "Installer la mise à jour 0.25.0");
    EXPECT_EQ(menu->enfants[11].libelle, "Quitter");
    EXPECT_EQ(niveau(*trouver(*menu, "Filmer")),
              (std::vector<std::pair<std::string, bool>>{
                  {"Une zone ou une fenêtre…", true}, {"—", true}, {"Bureau", true}, {"Jeux", true}}));
    ASSERT_TRUE(client.cliquer(item, trouver(*menu, "Jeux")->id));
    ASSERT_TRUE(attendre_gtk([&] { return !choix.empty(); }));
    // The scene with id 9 reaches the handler as "scene-9".
    EXPECT_EQ(choix.back(), "scene-9");

    // Removing the update entry brings the top level back to 11, with Quitter at index 10.
    ASSERT_TRUE(menus->retirer("maj"));
    ASSERT_TRUE(attendre_gtk([&] {
        menu = client.disposition(item);
        return menu && menu->enfants.size() == 11;
    }));
    EXPECT_EQ(menu->enfants[10].libelle, "Quitter");
}

TEST_F(IconeSni, SuitLeVeilleurQuiPartEtRevient) {
    test::DossierTemp d;
    // trayer runs as an XEmbed tray along the top edge, 32 pixels high; its fourth argument is a
    // path in the temporary folder.
    test::Processus tray("/usr/bin/trayer",
                         {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32"}, {},
                         d / "trayer");
    // With no watcher on the bus, the icon has to appear in the XEmbed tray.
    ASSERT_TRUE(attendre_gtk(icone_xembed_visible)) << "no watcher: the tray shows the icon";

    // It registers with the first watcher that comes, and again with the
    // next one after that one left; the tray shows it in between.
    for (int tour = 0; tour < 2; ++tour) {
        {
            // Each watcher lives only in this block, so leaving the block is what takes it off the
            // bus.
            test::VeilleurSni veilleur;
            ASSERT_TRUE(veilleur.pret());
            ASSERT_TRUE(attendre_gtk([&] { return veilleur.items().size() == 1; })) << "round " << tour;
            // While a watcher holds the item, the XEmbed icon is unmapped.
            EXPECT_TRUE(attendre_gtk([] { return !icone_xembed_visible(); })) << "round " << tour;
            test::ClientSni client;
            EXPECT_EQ(client.texte(veilleur.items().front(), "IconName"), "pixomare");
        }
        EXPECT_TRUE(attendre_gtk(icone_xembed_visible)) << "round " << tour;
    }
    // trayer is stopped with SIGTERM before the test ends.
    tray.signaler(SIGTERM);
}
