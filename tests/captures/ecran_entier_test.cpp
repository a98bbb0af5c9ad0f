#include "captures/ecran_entier.hpp"

#include <gtest/gtest.h>

#include "captures/commandes_ecran.hpp"
#include "captures/derniere_zone.hpp"
#include "captures/etat_captures.hpp"
#include "faux/application_test.hpp"
#include "faux/ecran_faux.hpp"
#include "outils/processus.hpp"

using namespace pixomare;
using namespace pixomare::test;

namespace {

struct EcranEntier : ::testing::Test {
    EcranFaux ecran;
    ApplicationDeTest t;
    EcranEntier() {
        t.app->definir_ecran(ecran, ecran);
        t.app->etats().enregistrer<EtatCaptures>();
        enregistrer_commandes_ecran(t.app->commandes());
        // HDMI-2 has the position and size recorded in the zone written below, even though that
        // zone names another monitor.
        ecran.liste = {{"DP-1", 0, 0, 2560, 1440, 1.0, true}, {"HDMI-2", -1920, 0, 1920, 1080, 2.0, false}};
    }
    std::vector<std::string> erreurs() {
        std::vector<std::string> r;
        for (const auto& e : t.evenements.emis())
            if (e.nom == "captures://erreur") r.push_back(e.charge.get<std::string>());
        return r;
    }
    // Starts the last-zone action as a shortcut would and waits for its report.
    std::string derniere_zone_en_echec() {
        const size_t avant = erreurs().size();
        testing::internal::CaptureStderr();
        declencher_derniere_zone(*t.app);
        attendre_que([&] {
            t.boucle.pomper();
            return erreurs().size() > avant;
        });
        testing::internal::GetCapturedStderr();
        // If no new error came, "<rien>" makes the failure show up as a text mismatch.
        return erreurs().size() > avant ? erreurs().back() : "<rien>";
    }
};

}  // namespace

TEST_F(EcranEntier, EchecsRenduesALaPageSansRienAnnoncer) {
    ecran.erreur_copie = "BadMatch";
    auto r = t.appeler("captures_ecran_entier");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Capture de l'écran impossible : BadMatch");
    ecran.liste.clear();
    EXPECT_EQ(t.appeler("captures_ecran_entier").error(), "Aucun écran sous le curseur.");
    // Neither failure announced a capture or sent an error event.
    EXPECT_EQ(t.evenements.compter("captures://changee"), 0u);
    EXPECT_TRUE(erreurs().empty());
}

TEST_F(EcranEntier, DerniereZoneEnEchec) {
    EXPECT_EQ(derniere_zone_en_echec(), "Aucune zone n'a encore été prise.");
    EXPECT_TRUE(ecran.copies_faites().empty());

    // The zone is recorded under the name HDMI-1 with scale 2.0; matching ignores both.
    ecrire_derniere_zone(*t.app, {10, 20, 300, 200, {-1920, 0}, {1920, 1080}, "HDMI-1", 2.0});
    ecran.liste[1].y = 100;  // moved
    EXPECT_EQ(derniere_zone_en_echec(),
              "L'écran de la dernière zone a changé (débranché, déplacé ou d'une autre taille) : rien n'est pris.");
    ecran.liste[1].y = 0;
    ecran.liste[1].largeur = 1600;  // resized
    EXPECT_EQ(derniere_zone_en_echec(),
              "L'écran de la dernière zone a changé (débranché, déplacé ou d'une autre taille) : rien n'est pris.");
    ecran.liste.pop_back();  // unplugged
    EXPECT_EQ(derniere_zone_en_echec(),
              "L'écran de la dernière zone a changé (débranché, déplacé ou d'une autre taille) : rien n'est pris.");
    EXPECT_TRUE(ecran.copies_faites().empty());

    // An unreadable monitor list is reported before any matching.
    ecran.erreur_moniteurs = "RandR muet";
    EXPECT_EQ(derniere_zone_en_echec(), "Écrans illisibles : RandR muet");
    ecran.erreur_moniteurs.reset();
    // HDMI-3 has the recorded place and size, so the copy is attempted even though its name and
    // scale differ.
    ecran.liste.push_back({"HDMI-3", -1920, 0, 1920, 1080, 1.0, false});
    ecran.erreur_copie = "BadMatch";
    EXPECT_EQ(derniere_zone_en_echec(), "Capture de la dernière zone impossible : BadMatch");
    ASSERT_EQ(ecran.copies_faites().size(), 1u);
    // The copy is asked in desktop coordinates: -1920+10 = -1910 and 0+20 = 20, with the zone's
    // 300x200 size.
    EXPECT_EQ(ecran.copies_faites()[0].x, -1910);
    EXPECT_EQ(ecran.copies_faites()[0].y, 20);
    EXPECT_EQ(ecran.copies_faites()[0].largeur, 300u);
    EXPECT_EQ(ecran.copies_faites()[0].hauteur, 200u);
    EXPECT_EQ(t.evenements.compter("captures://changee"), 0u);
}
