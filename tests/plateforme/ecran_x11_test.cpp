/*
 * Runs the X11 screen services against their own 1920x1080 Xvfb server. Zone copies are compared
 * pixel by pixel with a pattern painted as the background, and zones outside the screen are
 * refused with an error. Monitors come from RandR, with the work area read from root properties
 * and the scale from Xft.dpi. The pointer position, the foreground window and its description, and
 * behaviour with no server at all are also checked. Each fixture test gets a fresh server, a
 * ClientX connection that sets up the state, and the services under test opened on the same
 * display name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <vector>

#include "outils/xvfb.hpp"
#include "plateforme/ecran.hpp"
#include "plateforme/x11/pixels_x11.hpp"
#include "plateforme/x11/x11.hpp"

// After gtest: Xlib's macros would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace pixomare;
using namespace pixomare::test;

namespace {

// Members are built in declaration order, so the server exists before the client and the services
// connect to its display.
struct EcranX11Test : ::testing::Test {
    XvfbPrive serveur{"1920x1080x24"};
    ClientX client{serveur.affichage()};
    ServicesEcran services = creer_services_ecran_x11(serveur.affichage());
};

}  // namespace

TEST_F(EcranX11Test, CopieEgaleAuMotifAffiche) {
    const ImageRgba motif = motif_test(1920, 1080);
    client.poser_fond(motif);
    // Smaller and larger zones in turn: the kept segment is framed anew or
    // made again, and a row width change must not shear the picture.
    const struct {
        int32_t x, y;
        uint32_t l, h;
    } zones[] = {{37, 501, 613, 97}, {0, 0, 1, 1},       {1000, 0, 920, 1080},
                 {0, 0, 1920, 1080}, {1919, 1079, 1, 1}, {3, 5, 1917, 1075}};
    // The zones include the 1x1 zones at both corners, the full screen, and a 920x1080 strip that
    // reaches the last column, since 1000 + 920 = 1920.
    for (const auto& z : zones) {
        auto image = services.ecran->copier({z.x, z.y, z.l, z.h});
        ASSERT_TRUE(image) << image.error();
        // The expected picture is the same rectangle cut from the pattern; even one differing
        // pixel fails the case.
        EXPECT_EQ(pixels_differents(*image, decouper(motif, z.x, z.y, z.l, z.h)), 0u) << z.x << "," << z.y;
    }
}

TEST_F(EcranX11Test, ZoneHorsEcranRefuseeSansArreterLeProgramme) {
    // Each zone ends past the screen or is empty: x = -1; 1911 + 10 = 1921 > 1920; width 0; 1075 +
    // 6 = 1081 > 1080; and maximal values whose sums overflow 32 bits.
    for (ZoneEcran z : {ZoneEcran{-1, 0, 10, 10}, ZoneEcran{1911, 0, 10, 10}, ZoneEcran{0, 0, 0, 5},
                        ZoneEcran{0, 1075, 4, 6}, ZoneEcran{INT32_MAX, INT32_MAX, UINT32_MAX, UINT32_MAX}}) {
        auto r = services.ecran->copier(z);
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().find("sort de l'écran X"), std::string::npos) << r.error();
    }
    // A valid copy still succeeds, so the refused ones left the connection usable.
    EXPECT_TRUE(services.ecran->copier({0, 0, 4, 4}));
}

// What a window manager publishes on the root: the work area of each
// desktop and the current one.
void publier_zones_de_travail(const std::string& affichage, const std::vector<long>& zones, long courant) {
    // Uses its own connection. Format 32 properties are handed to Xlib as an array of long, so
    // zones.size() is the count of values, four per desktop. XCloseDisplay flushes the requests
    // before the services read them.
    Display* d = XOpenDisplay(affichage.c_str());
    ASSERT_NE(d, nullptr);
    const Window racine = DefaultRootWindow(d);
    XChangeProperty(d, racine, XInternAtom(d, "_NET_WORKAREA", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(zones.data()), static_cast<int>(zones.size()));
    XChangeProperty(d, racine, XInternAtom(d, "_NET_CURRENT_DESKTOP", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&courant), 1);
    XCloseDisplay(d);
}

TEST_F(EcranX11Test, ZoneDeTravailDuBureauCourantParMoniteur) {
    client.definir_moniteurs({{"GAUCHE", 0, 0, 1000, 1080, true}, {"DROITE", 1000, 200, 920, 700, false}});
    auto sans = services.moniteurs->moniteurs();
    ASSERT_TRUE(sans) << sans.error();
    for (const auto& m : *sans) EXPECT_EQ(m.travail_largeur, 0u) << "nothing published: nothing made up";

    struct Cas {
        std::vector<long> zones;
        long courant;
        // x, y, width, height of GAUCHE's then DROITE's work area.
        std::array<int64_t, 8> attendu;
    };
    // First case traced: (0, 30, 1880, 1050) cut to GAUCHE (0, 0, 1000, 1080) gives (0, 30, 1000,
    // 1050). Cut to DROITE (1000, 200, 920, 700) it spans x 1000 to 1880, so 880 wide, and keeps y
    // 200 to 900, which lies inside 30 to 1080. In the last case x stops at 900, before DROITE
    // starts at 1000, and DROITE reads all zeros.
    const Cas cas[] = {
        // A top bar 30 high and a dock on the right, 40 wide.
        {{0, 30, 1880, 1050}, 0, {0, 30, 1000, 1050, 1000, 200, 880, 700}},
        // The second desktop's area, when it is the current one.
        {{0, 0, 1920, 1080, 0, 0, 1920, 1040}, 1, {0, 0, 1000, 1040, 1000, 200, 920, 700}},
        // A current desktop past the list: the first one.
        {{0, 30, 1920, 1050}, 7, {0, 30, 1000, 1050, 1000, 200, 920, 700}},
        // An area that misses DROITE leaves it to its whole self.
        {{0, 0, 900, 1080}, 0, {0, 0, 900, 1080, 0, 0, 0, 0}},
    };
    for (const auto& c : cas) {
        publier_zones_de_travail(serveur.affichage(), c.zones, c.courant);
        auto m = services.moniteurs->moniteurs();
        ASSERT_TRUE(m) << m.error();
        ASSERT_EQ(m->size(), 2u);
        // The services' monitor order is not relied on: sorting by x puts GAUCHE first.
        std::sort(m->begin(), m->end(), [](auto& a, auto& b) { return a.x < b.x; });
        // Flattens both monitors' work areas into eight numbers, so one comparison covers a whole
        // case.
        std::array<int64_t, 8> lu{};
        for (size_t i = 0; i < 2; ++i) {
            lu[4 * i] = (*m)[i].travail_x;
            lu[4 * i + 1] = (*m)[i].travail_y;
            lu[4 * i + 2] = (*m)[i].travail_largeur;
            lu[4 * i + 3] = (*m)[i].travail_hauteur;
        }
        EXPECT_EQ(lu, c.attendu) << c.zones.size() << " " << c.courant;
    }
}

TEST_F(EcranX11Test, MoniteursDeRandrEtEchelle) {
    // The new server has one monitor covering the screen, and with no Xft.dpi resource the scale
    // is 1.0.
    auto seul = services.moniteurs->moniteurs();
    ASSERT_TRUE(seul) << seul.error();
    ASSERT_EQ(seul->size(), 1u);
    EXPECT_EQ((*seul)[0].largeur, 1920u);
    EXPECT_EQ((*seul)[0].hauteur, 1080u);
    EXPECT_DOUBLE_EQ((*seul)[0].echelle, 1.0);

    client.definir_moniteurs({{"GAUCHE", 0, 0, 1000, 1080, false}, {"DROITE", 1000, 200, 920, 700, true}});
    client.definir_ressources("Xft.antialias:\t1\nXft.dpi:\t144\n");
    auto deux = services.moniteurs->moniteurs();
    ASSERT_TRUE(deux) << deux.error();
    ASSERT_EQ(deux->size(), 2u);
    std::sort(deux->begin(), deux->end(), [](auto& a, auto& b) { return a.x < b.x; });
    EXPECT_EQ((*deux)[0].nom, "GAUCHE");
    EXPECT_FALSE((*deux)[0].principal);
    EXPECT_EQ((*deux)[1].nom, "DROITE");
    EXPECT_EQ((*deux)[1].x, 1000);
    EXPECT_EQ((*deux)[1].y, 200);
    EXPECT_EQ((*deux)[1].largeur, 920u);
    EXPECT_EQ((*deux)[1].hauteur, 700u);
    EXPECT_TRUE((*deux)[1].principal);
    // Xft.dpi 144 over the usual 96 gives 1.5, applied to every monitor alike.
    for (const auto& m : *deux) EXPECT_DOUBLE_EQ(m.echelle, 1.5);
}

TEST_F(EcranX11Test, PositionDuCurseur) {
    client.deplacer_curseur(123, 987);
    auto p = services.moniteurs->position_curseur();
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->x, 123);
    EXPECT_EQ(p->y, 987);
}

TEST_F(EcranX11Test, FenetreAuPremierPlanEtSonNom) {
    // A new server has no active window, which is reported as 0.
    EXPECT_EQ(services.ecran->fenetre_premier_plan(), 0u);

    // The buffer is zeroed and gethostname gets one byte less, so a truncated name stays
    // terminated.
    char hote[256] = {};
    gethostname(hote, sizeof hote - 1);
    struct Cas {
        const char* nom;
        ClientX::ProprietesFenetre p;
        DescriptionFenetre attendu;
    };
    // The expected results show the rules. A UTF-8 title wins over the second text, which is
    // decoded from Latin-1 when it stands alone. The class wins over the instance. With neither, a
    // process ID plus this machine's host name gives the process name. du_programme is true only
    // for this program's own ID on this host.
    const std::vector<Cas> cas = {
        {"titre UTF-8 et classe",
         {"Éditeur — notes.txt", "ancien", "gedit", "Gedit", 0, ""},
         {"Éditeur — notes.txt", "Gedit", false}},
        {"titre Latin-1 seul", {"", "caf\xe9", "", "", 0, ""}, {"café", "", false}},
        {"instance sans classe", {"t", "", "xterm", "", 0, ""}, {"t", "xterm", false}},
        {"nom du processus", {"t", "", "", "", serveur.pid(), hote}, {"t", "Xvfb", false}},
        {"processus d'une autre machine", {"t", "", "", "", serveur.pid(), "ailleurs.example"}, {"t", "", false}},
        {"fenêtre du programme",
         {"Pixomare", "", "pixomare", "Pixomare", getpid(), hote},
         {"Pixomare", "Pixomare", true}},
        {"notre PID sur une autre machine", {"t", "", "", "", getpid(), "ailleurs.example"}, {"t", "", false}},
    };
    for (const auto& c : cas) {
        // Each case makes a new window and marks it active before reading it back.
        const Window f = client.creer_fenetre(c.p);
        client.definir_fenetre_active(f);
        EXPECT_EQ(services.ecran->fenetre_premier_plan(), f) << c.nom;
        const auto d = services.ecran->decrire_fenetre(f);
        EXPECT_EQ(d.titre, c.attendu.titre) << c.nom;
        EXPECT_EQ(d.application, c.attendu.application) << c.nom;
        EXPECT_EQ(d.du_programme, c.attendu.du_programme) << c.nom;
    }
}

TEST_F(EcranX11Test, FenetreDisparueDonneDesTextesVides) {
    const Window f = client.creer_fenetre({"t", "", "a", "A", 0, ""});
    // XSync makes sure the server has destroyed the window before the services describe it.
    XDestroyWindow(client.affichage(), f);
    XSync(client.affichage(), False);
    const auto d = services.ecran->decrire_fenetre(f);
    EXPECT_EQ(d.titre, "");
    EXPECT_EQ(d.application, "");
    // Window 0 is also described with an empty title.
    EXPECT_EQ(services.ecran->decrire_fenetre(0).titre, "");
    // The connection still works after the refused requests.
    EXPECT_TRUE(services.moniteurs->moniteurs());
}

TEST(EcranX11SansServeur, ErreurAuLieuDArret) {
    // Nothing is expected to serve ":4242". So the monitor error names the display, the copy fails
    // and the foreground window is 0, all without ending the process.
    auto services = creer_services_ecran_x11(":4242");
    auto m = services.moniteurs->moniteurs();
    ASSERT_FALSE(m);
    EXPECT_NE(m.error().find(":4242"), std::string::npos) << m.error();
    EXPECT_FALSE(services.ecran->copier({0, 0, 1, 1}));
    EXPECT_EQ(services.ecran->fenetre_premier_plan(), 0u);
}

TEST_F(EcranX11Test, SegmentPartageLuApresDeplacement) {
    // The plain request hides a broken segment behind a correct picture:
    // check the segment path on its own, after the moves a result makes.
    const ImageRgba motif = motif_test(1920, 1080, 9);
    client.poser_fond(motif);
    Display* d = client.affichage();
    // A 64x32 shared segment is made and then moved into another object before use, so a move that
    // broke the segment's attachment would show here.
    auto segment = x11::SegmentImage::creer(d, DefaultVisual(d, 0), DefaultDepth(d, 0), 64, 32);
    ASSERT_TRUE(segment) << segment.error();
    x11::SegmentImage deplace = std::move(*segment);
    x11::PiegeErreurs piege(d);
    ASSERT_TRUE(XShmGetImage(d, DefaultRootWindow(d), deplace.image(), 100, 200, AllPlanes));
    // No X error was trapped while the server filled the segment.
    EXPECT_FALSE(piege.synchroniser());
    const XImage& i = *deplace.image();
    // The raw layout of the XImage goes to the converter: stride, bits per pixel, byte order and
    // colour masks. The result must match the pattern at (100, 200).
    auto image =
        convertir_en_rgba({reinterpret_cast<const uint8_t*>(i.data), 64, 32, static_cast<size_t>(i.bytes_per_line),
                           i.bits_per_pixel, i.byte_order == MSBFirst, static_cast<uint32_t>(i.red_mask),
                           static_cast<uint32_t>(i.green_mask), static_cast<uint32_t>(i.blue_mask)});
    ASSERT_TRUE(image);
    EXPECT_EQ(pixels_differents(*image, decouper(motif, 100, 200, 64, 32)), 0u);
}
