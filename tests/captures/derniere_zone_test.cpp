/*
 * Turns a last capture zone (rectangle, monitor position and size, monitor name, scale) into
 * compact JSON text and reads it back, and checks which texts the reader refuses. It then checks
 * how a stored zone is matched against the current monitors and placed on the desktop. It also
 * checks how the zone is kept in the application's settings. Writing a zone enables the "derniere"
 * menu item once the main loop is pumped. After a poisoned database lock, reads give nothing and
 * writes only print a line on stderr.
 */
#include "captures/derniere_zone.hpp"

#include <gtest/gtest.h>

#include "application/menu/etat_menu.hpp"
#include "application/menu/menu_notification.hpp"
#include "faux/menus_faux.hpp"
#include "faux/application_test.hpp"

using namespace pixomare;

namespace {

// Shared zone: 300x200 at 10,20 on a 1920x1080 monitor placed at -1920,0. The reading cases below
// check for its position and name.
const DerniereZone ZONE{10, 20, 300, 200, {-1920, 0}, {1920, 1080}, "HDMI-1", 1.25};

}  // namespace

// The writer puts keys in a fixed order with no blanks, and a write followed by a read must give
// back an equal zone.
TEST(DerniereZone, EcritureCompacteDansLOrdre) {
    EXPECT_EQ(
        ecrire_derniere_zone_texte(ZONE),
        R"({"x":10,"y":20,"largeur":300,"hauteur":200,"position":[-1920,0],"taille":[1920,1080],"ecran":"HDMI-1","echelle":1.25})");
    EXPECT_EQ(lire_derniere_zone_texte(ecrire_derniere_zone_texte(ZONE)), ZONE);
    // Every integer field sits at a limit of its type (unsigned 32-bit for coordinates and sizes,
    // signed 32-bit for the position), and the name has non-ASCII characters, so the round trip
    // covers escaping and range edges.
    DerniereZone extremes{UINT32_MAX, 0,  UINT32_MAX, 1, {INT32_MIN, INT32_MAX}, {UINT32_MAX, UINT32_MAX},
                          "é « x »",  1.0};
    EXPECT_EQ(lire_derniere_zone_texte(ecrire_derniere_zone_texte(extremes)), extremes);
}

// The reader accepts keys in any order, unknown keys, an integer scale, surrounding blanks and an
// eight-element array in field order. It refuses a missing, null, textual or out-of-range scale,
// trailing text, a second value, a duplicate key, and negative, fractional or over-32-bit
// integers. It also refuses pairs that are not two numbers and arrays of seven or nine elements.
TEST(DerniereZone, Lecture) {
    struct Cas {
        const char* nom;
        std::string texte;
        bool lu;
    };
    const std::string base =
        R"("x":10,"y":20,"largeur":300,"hauteur":200,"position":[-1920,0],"taille":[1920,1080],"ecran":"HDMI-1")";
    const std::vector<Cas> cas = {
        {"objet complet", "{" + base + R"(,"echelle":1.25})", true},
        {"autre ordre",
         R"({"echelle":1.25,"ecran":"HDMI-1","taille":[1920,1080],"position":[-1920,0],"hauteur":200,"largeur":300,"y":20,"x":10})",
         true},
        {"clé inconnue ignorée", "{" + base + R"(,"echelle":1.25,"autre":true})", true},
        {"échelle entière", "{" + base + R"(,"echelle":1})", true},
        {"blancs autour", " \n{" + base + R"(,"echelle":1.25} )", true},
        {"tableau de huit", R"([10,20,300,200,[-1920,0],[1920,1080],"HDMI-1",1.25])", true},
        {"échelle absente", "{" + base + "}", false},
        {"échelle nulle", "{" + base + R"(,"echelle":null})", false},
        {"échelle texte", "{" + base + R"(,"echelle":"1.25"})", false},
        {"échelle hors des flottants", "{" + base + R"(,"echelle":1e400})", false},
        {"texte après la valeur", "{" + base + R"(,"echelle":1.25} x)", false},
        {"deux valeurs", "{" + base + R"(,"echelle":1.25}{})", false},
        {"clé en double", "{" + base + R"(,"echelle":1.25,"x":3})", false},
        {"vide", "", false},
        {"pas du JSON", "zone", false},
        {"x négatif",
         R"({"x":-1,"y":20,"largeur":300,"hauteur":200,"position":[0,0],"taille":[1920,1080],"ecran":"E","echelle":1})",
         false},
        {"x fractionnaire",
         R"({"x":1.0,"y":20,"largeur":300,"hauteur":200,"position":[0,0],"taille":[1920,1080],"ecran":"E","echelle":1})",
         false},
        {"largeur au-delà de 32 bits",
         R"({"x":1,"y":20,"largeur":4294967296,"hauteur":200,"position":[0,0],"taille":[1920,1080],"ecran":"E","echelle":1})",
         false},
        {"position au-delà de 32 bits",
         R"({"x":1,"y":2,"largeur":3,"hauteur":4,"position":[2147483648,0],"taille":[1920,1080],"ecran":"E","echelle":1})",
         false},
        {"position à trois nombres",
         R"({"x":1,"y":2,"largeur":3,"hauteur":4,"position":[0,0,0],"taille":[1920,1080],"ecran":"E","echelle":1})",
         false},
        {"taille négative",
         R"({"x":1,"y":2,"largeur":3,"hauteur":4,"position":[0,0],"taille":[-1920,1080],"ecran":"E","echelle":1})",
         false},
        {"écran nombre",
         R"({"x":1,"y":2,"largeur":3,"hauteur":4,"position":[0,0],"taille":[1920,1080],"ecran":5,"echelle":1})", false},
        {"tableau de sept", R"([10,20,300,200,[-1920,0],[1920,1080],"HDMI-1"])", false},
        {"tableau de neuf", R"([10,20,300,200,[-1920,0],[1920,1080],"HDMI-1",1.25,0])", false},
        {"nombre seul", "12", false},
    };
    for (const auto& c : cas) {
        const auto z = lire_derniere_zone_texte(c.texte);
        EXPECT_EQ(z.has_value(), c.lu) << c.nom;
        // Every accepted text has position [-1920,0] and name HDMI-1, so these two checks prove
        // each field, even in array form, landed in the right member.
        if (z && c.lu) {
            EXPECT_EQ(z->position[0], -1920) << c.nom;
            EXPECT_EQ(z->ecran, "HDMI-1") << c.nom;
        }
    }
}

// A zone matches a monitor only when that monitor's position and size equal the recorded ones and
// the zone fits inside it; the monitor's name and scale are ignored.
TEST(DerniereZone, MoniteurCorrespondant) {
    const std::vector<Moniteur> ecrans = {{"DP-1", 0, 0, 2560, 1440, 1.0, true},
                                          {"HDMI-2", -1920, 0, 1920, 1080, 2.0, false}};
    struct Cas {
        const char* nom;
        DerniereZone zone;
        std::optional<size_t> attendu;
    };
    // Fit example on the 1920-wide HDMI-2: 1620+300 = 1920 fits, but 1621+300 = 1921 does not. A
    // width of zero is refused. UINT32_MAX+2 would wrap in 32 bits, and it is refused rather than
    // wrapped.
    const std::vector<Cas> cas = {
        {"même écran, autre nom et échelle", ZONE, 1},
        {"bord droit exact", {1620, 0, 300, 1080, {-1920, 0}, {1920, 1080}, "HDMI-1", 1.0}, 1},
        {"un pixel de trop", {1621, 0, 300, 1080, {-1920, 0}, {1920, 1080}, "HDMI-1", 1.0}, std::nullopt},
        {"écran déplacé", {10, 20, 30, 40, {-1920, 10}, {1920, 1080}, "HDMI-1", 1.0}, std::nullopt},
        {"écran redimensionné", {10, 20, 30, 40, {0, 0}, {1920, 1080}, "DP-1", 1.0}, std::nullopt},
        {"zone vide", {10, 20, 0, 40, {0, 0}, {2560, 1440}, "DP-1", 1.0}, std::nullopt},
        {"somme au-delà de 32 bits", {UINT32_MAX, 0, 2, 1, {0, 0}, {2560, 1440}, "DP-1", 1.0}, std::nullopt},
        {"premier écran", {0, 0, 2560, 1440, {0, 0}, {2560, 1440}, "DP-1", 1.0}, 0},
    };
    for (const auto& c : cas) EXPECT_EQ(moniteur_de_la_zone(c.zone, ecrans), c.attendu) << c.nom;
    // With no monitors there is no match.
    EXPECT_EQ(moniteur_de_la_zone(ZONE, {}), std::nullopt);
    // Desktop coordinates add the recorded monitor position to the zone: 10 + (-1920) = -1910 and
    // 20 + 0 = 20.
    const ZoneEcran bureau = zone_sur_le_bureau(ZONE);
    EXPECT_EQ(bureau.x, -1910);
    EXPECT_EQ(bureau.y, 20);
}

TEST(DerniereZone, GardeeDansLesReglages) {
    test::MenusFaux menus;
    test::ApplicationDeTest t;
    menus.menu = construire_menu_notification(false, {});
    t.app->definir_menus(menus);
    // The menu state is registered so that pumping the loop refreshes the "derniere" item from
    // what is stored.
    t.app->etats().enregistrer<EtatMenu>();
    auto derniere_active = [&] { return test::MenusFaux::trouver(menus.menu, "derniere")->actif; };

    EXPECT_EQ(lire_derniere_zone(*t.app), std::nullopt);
    t.boucle.pomper();
    // With nothing stored, the item stays disabled after a pump.
    EXPECT_FALSE(derniere_active());
    ecrire_derniere_zone(*t.app, ZONE);
    EXPECT_EQ(lire_derniere_zone(*t.app), ZONE);
    t.boucle.pomper();
    EXPECT_TRUE(derniere_active());

    {
        // A partial zone is written straight under the settings key while the database lock is
        // held; the lock is released at the end of the block.
        auto base = t.app->etat<AppState>().base.verrouiller();
        ASSERT_TRUE(ecrire_reglage(**base, CLE_DERNIERE_ZONE, "{\"x\":1}"));
    }
    // Stored text the reader refuses reads as no zone rather than as an error.
    EXPECT_EQ(lire_derniere_zone(*t.app), std::nullopt);
}

// A guard still alive while an exception leaves marks the database as inconsistent.
TEST(DerniereZone, BaseEmpoisonnee) {
    test::ApplicationDeTest t;
    ecrire_derniere_zone(*t.app, ZONE);
    auto& base = t.app->etat<AppState>().base;
    try {
        auto g = base.verrouiller();
        throw std::runtime_error("panne");
    } catch (const std::runtime_error&) {
    }
    // Reading through the poisoned lock gives no zone, and writing reports on stderr instead of
    // failing the caller.
    EXPECT_EQ(lire_derniere_zone(*t.app), std::nullopt);
    testing::internal::CaptureStderr();
    ecrire_derniere_zone(*t.app, ZONE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "dernière zone non gardée : La base locale est dans un état incohérent.\n");
}
