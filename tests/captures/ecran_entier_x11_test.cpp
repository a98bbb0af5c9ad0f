// The whole-screen and last-zone captures end to end: a real X server shows
// a known picture, the capture library stores what was grabbed.

#include <gtest/gtest.h>
#include <unistd.h>

#include "captures/capture.hpp"
#include "captures/commandes_ecran.hpp"
#include "captures/derniere_zone.hpp"
#include "captures/ecran_entier.hpp"
#include "faux/application_test.hpp"
#include "outils/images.hpp"
#include "outils/xvfb.hpp"
#include "plateforme/png.hpp"

using namespace pixomare;
using namespace pixomare::test;

namespace {

// Members start in declaration order: the virtual X server comes first, then the client and the
// X11 services that connect to its display, then the pattern the client paints as the desktop
// background.
struct EcranEntierX11 : ::testing::Test {
    XvfbPrive serveur{"2400x1400x24"};
    ClientX client{serveur.affichage()};
    ServicesEcran services = creer_services_ecran_x11(serveur.affichage());
    const ImageRgba motif = motif_test(2400, 1400, 3);
    ApplicationDeTest t;

    EcranEntierX11() {
        client.poser_fond(motif);
        t.app->definir_ecran(*services.moniteurs, *services.ecran);
        t.avec_captures(t.dossier / "Captures");
        enregistrer_commandes_ecran(t.app->commandes());
    }

    // Two monitors of different heights, the right one primary, at 150 %.
    void deux_moniteurs() {
        // DROITE spans x 1200–2400 and y 100–1000, so the area below y 1000 on the right belongs
        // to no monitor.
        client.definir_moniteurs({{"GAUCHE", 0, 0, 1200, 1400, false}, {"DROITE", 1200, 100, 1200, 900, true}});
        // This resource is what makes every capture below report scale 1.5.
        client.definir_ressources("Xft.dpi:\t144\n");
    }

    // The stored source image of a capture.
    ImageRgba origine(int64_t id) {
        auto capture = lire_capture(*t.app, id);
        EXPECT_TRUE(capture) << capture.error();
        // An empty image makes the pixel comparison fail instead of stopping the test.
        if (!capture) return {};
        auto image = decoder_png(lire_octets(capture->origine), UINT64_MAX);
        EXPECT_TRUE(image) << image.error();
        return image ? *image : ImageRgba{};
    }

    // Success and error events in emission order, with payloads, so tests can check their order.
    std::vector<std::string> noms_evenements() {
        std::vector<std::string> noms;
        for (const auto& e : t.evenements.emis())
            if (e.nom == "captures://changee" || e.nom == "captures://erreur")
                noms.push_back(e.nom + " " + e.charge.dump());
        return noms;
    }

    // Runs the last-zone action as a shortcut does and waits for its report.
    void derniere_zone() {
        const size_t avant = noms_evenements().size();
        declencher_derniere_zone(*t.app);
        attendre_que([&] {
            t.boucle.pomper();
            return noms_evenements().size() > avant;
        });
    }
};

}  // namespace

// On a single 2400x1400 screen, the capture has the server's size, scale 1 and no shapes. Both the
// stored source and the clipboard copy equal the pattern pixel for pixel.
TEST_F(EcranEntierX11, LaCaptureEstLeMotifAffiche) {
    auto r = t.appeler("captures_ecran_entier");
    ASSERT_TRUE(r) << r.error();
    const auto capture = json_de(r);
    EXPECT_EQ(capture["largeur"], 2400);
    EXPECT_EQ(capture["hauteur"], 1400);
    EXPECT_EQ(capture["echelle"], 1.0);
    EXPECT_EQ(capture["formes"], JsonOrdonne::array());
    EXPECT_EQ(pixels_differents(origine(capture["id"].get<int64_t>()), motif), 0u);
    EXPECT_EQ(noms_evenements(), (std::vector<std::string>{"captures://changee null"}));
    const auto copie = t.presse_papiers.contenu().image();
    ASSERT_TRUE(copie);
    EXPECT_EQ(pixels_differents(*copie, motif), 0u);
}

TEST_F(EcranEntierX11, LeMoniteurSousLeCurseurEtLaFenetreDevant) {
    deux_moniteurs();
    char hote[256] = {};
    gethostname(hote, sizeof hote - 1);
    client.definir_fenetre_active(
        client.creer_fenetre({"Rapport.odt — LibreOffice", "", "libreoffice", "libreoffice-writer", 0, hote}));
    struct Cas {
        int x, y;
        const char* ecran;
        uint32_t gauche, haut, largeur, hauteur;
    };
    // The gap under the right monitor falls back to the primary one.
    const std::vector<Cas> cas = {{1500, 500, "DROITE", 1200, 100, 1200, 900},
                                  {10, 1300, "GAUCHE", 0, 0, 1200, 1400},
                                  {1500, 1200, "DROITE", 1200, 100, 1200, 900}};
    // (1500,500) is inside DROITE and (10,1300) is inside GAUCHE, whose height is 1400.
    // (1500,1200) is below DROITE's bottom edge at 1000 and right of GAUCHE's edge at 1200, so it
    // falls back to the primary monitor.
    for (const auto& c : cas) {
        client.deplacer_curseur(c.x, c.y);
        auto r = t.appeler("captures_ecran_entier");
        ASSERT_TRUE(r) << r.error();
        const auto capture = json_de(r);
        EXPECT_EQ(capture["ecran"], c.ecran);
        EXPECT_EQ(capture["echelle"], 1.5);
        // The active window's title and class are recorded with the capture.
        EXPECT_EQ(capture["fenetre"], "Rapport.odt — LibreOffice");
        EXPECT_EQ(capture["application"], "libreoffice-writer");
        // The stored image equals the pattern cut to the chosen monitor's rectangle.
        EXPECT_EQ(pixels_differents(origine(capture["id"].get<int64_t>()),
                                    decouper(motif, c.gauche, c.haut, c.largeur, c.hauteur)),
                  0u)
            << c.x << ", " << c.y;
    }
}

// When the clipboard refuses, the capture stays stored. The error is sent before the capture is
// announced, and it is also printed on stderr with the "capture : " prefix.
TEST_F(EcranEntierX11, CopieRefuseeLaCaptureRestePriseEtLErreurPrecedeLAnnonce) {
    t.presse_papiers.refus = "le presse-papiers est tenu par un autre programme";
    testing::internal::CaptureStderr();
    auto r = t.appeler("captures_ecran_entier");
    const std::string erreurs = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(pixels_differents(origine(json_de(r)["id"].get<int64_t>()), motif), 0u);
    const auto noms = noms_evenements();
    ASSERT_EQ(noms.size(), 2u);
    const std::string attendu =
        "Capture enregistrée, mais pas copiée : Copie dans le presse-papiers impossible : "
        "le presse-papiers est tenu par un autre programme";
    EXPECT_EQ(noms[0], "captures://erreur " + JsonOrdonne(attendu).dump());
    EXPECT_EQ(noms[1], "captures://changee null");
    EXPECT_EQ(erreurs, "capture : " + attendu + "\n");
}

TEST_F(EcranEntierX11, DerniereZoneReprisePuisRefuseeQuandLEcranChange) {
    deux_moniteurs();
    // The zone's desktop rectangle is 1200+100 = 1300 and 100+50 = 150, with a size of 300x200.
    ecrire_derniere_zone(*t.app, {100, 50, 300, 200, {1200, 100}, {1200, 900}, "DROITE", 1.5});
    // Whatever the cursor's monitor, the zone is taken on its own.
    client.deplacer_curseur(10, 10);
    derniere_zone();
    ASSERT_EQ(noms_evenements(), (std::vector<std::string>{"captures://changee null"}));
    // The first stored capture gets id 1.
    EXPECT_EQ(pixels_differents(origine(1), decouper(motif, 1300, 150, 300, 200)), 0u);
    EXPECT_EQ(lire_capture(*t.app, 1)->ecran, "DROITE");

    // Moved down by one pixel: refused, nothing stored.
    client.definir_moniteurs({{"GAUCHE", 0, 0, 1200, 1400, false}, {"DROITE", 1200, 101, 1200, 900, true}});
    testing::internal::CaptureStderr();
    derniere_zone();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(
        noms_evenements().back(),
        "captures://erreur " +
            JsonOrdonne(
                "L'écran de la dernière zone a changé (débranché, déplacé ou d'une autre taille) : rien n'est pris.")
                .dump());
    // Nothing was stored under id 2.
    EXPECT_FALSE(lire_capture(*t.app, 2));

    // Back in place under another name: taken again, recorded under the old name.
    client.definir_moniteurs({{"GAUCHE", 0, 0, 1200, 1400, false}, {"HDMI-9", 1200, 100, 1200, 900, true}});
    derniere_zone();
    EXPECT_EQ(noms_evenements().back(), "captures://changee null");
    // The recorded name comes from the stored zone, not from the monitor that now matches.
    EXPECT_EQ(lire_capture(*t.app, 2)->ecran, "DROITE");
    EXPECT_EQ(pixels_differents(origine(2), decouper(motif, 1300, 150, 300, 200)), 0u);
}
