// The scrolling capture's command and loop on a fake scrolling screen and a
// fake clock, with a real database and real files.
#include <gtest/gtest.h>

#include <future>

#include "contexte/app_state.hpp"
#include "captures/defilante/boucle_defilante.hpp"
#include "captures/etat_captures.hpp"
#include "captures/operations_etat.hpp"
#include "captures/selection/commandes_selection.hpp"
#include "captures/selection/ouverture_selection.hpp"
#include "captures/stockage.hpp"
#include "faux/application_test.hpp"
#include "faux/ecran_defilant.hpp"
#include "plateforme/png.hpp"
#include "outils/images.hpp"

using namespace pixomare;
using namespace pixomare::test;
using namespace std::chrono_literals;

namespace {

// Builds a width×height RGBA picture whose colour comes from a hash of the row and of x/4, so four
// neighbouring columns share a colour while rows don't repeat; the scrolling tests compare
// stitched results against it pixel for pixel.
ImageRgba document(uint32_t largeur, uint32_t hauteur) {
    // Four bytes per pixel, counted in 64 bits so a large width×height can't overflow; the vector
    // starts zeroed and every byte is then written.
    ImageRgba d{largeur, hauteur, std::vector<uint8_t>(4ull * largeur * hauteur)};
    for (uint32_t y = 0; y < hauteur; ++y)
        for (uint32_t x = 0; x < largeur; ++x) {
            // Each row and each group of four columns is multiplied into its own 64-bit value,
            // then mixed by shifts and a multiply; only the low three bytes become red, green and
            // blue.
            uint64_t h = (uint64_t{y} * 0x9E3779B97F4A7C15ull) ^ (uint64_t{x / 4} * 0xC2B2AE3D27D4EB4Full);
            h ^= h >> 31;
            h *= 0xBF58476D1CE4E5B9ull;
            h ^= h >> 29;
            uint8_t* p = &d.pixels[4ull * (uint64_t{y} * largeur + x)];
            p[0] = static_cast<uint8_t>(h), p[1] = static_cast<uint8_t>(h >> 8), p[2] = static_cast<uint8_t>(h >> 16);
            // Alpha is always opaque, so comparing whole pixel buffers only tests the colours.
            p[3] = 255;
        }
    return d;
}

// Fixture wiring one fake scrolling screen into the test application, with a fake clock whose
// sleeps advance time instantly, the selection commands and a 400×3000 document.
struct Defilante : ::testing::Test {
    EcranDefilant ecran;
    ApplicationDeTest t;
    EtatCaptures& etat = t.avec_captures(t.dossier / "Captures");
    // Fake current time, read and advanced only under `m`, since the clock lambdas are called by
    // the run.
    std::chrono::steady_clock::time_point temps{};
    // Added to every sleep: lets a test reach the time limits quickly.
    std::chrono::milliseconds saut{0};
    // Every duration the run asked to sleep, in order, so a test can check the pause it used.
    std::vector<std::chrono::milliseconds> sommes;
    std::mutex m;

    Defilante() {
        // The same fake is passed for both screen roles, so what the run reads is what its wheel
        // moved.
        t.app->definir_ecran(ecran, ecran);
        // The clock's first function returns `temps`; the second records the sleep and moves
        // `temps` on by it plus `saut`, so no test really waits.
        t.app->etats().enregistrer<HorlogeDefilement>(HorlogeDefilement{[this] {
                                                                            std::lock_guard g(m);
                                                                            return temps;
                                                                        },
                                                                        [this](std::chrono::milliseconds d) {
                                                                            std::lock_guard g(m);
                                                                            sommes.push_back(d);
                                                                            temps += d + saut;
                                                                        }});
        enregistrer_commandes_selection(t.app->commandes());
        ecran.document = document(400, 3000);
    }

    // An overlay over the monitor with this zone taken and a capture kept.
    void ouvrir(ZoneEcran zone, bool garde = true) {
        // Each call creates the overlay window again, so a test can run several captures in turn.
        OptionsFenetre o;
        o.label = LABEL_SELECTION;
        ASSERT_TRUE(t.fenetres.creer(o));
        SelectionEnCours s;
        s.provenance = {"ecran-1", "Document", "lecteur", 1.0};
        s.largeur = 1280, s.hauteur = 800;
        // The zone's coordinates are given twice, the second pair as unsigned.
        s.rectangle = RectanglePris{zone.x, zone.y, uint32_t(zone.x), uint32_t(zone.y), zone.largeur, zone.hauteur};
        // With `garde`, a plain-colour capture of the zone's size is stored and its id kept on the
        // selection; a finished scrolling run must replace it and move it to the bin.
        if (garde) {
            NouvelleCapture n;
            n.image = std::make_shared<const ImageRgba>(image_unie(zone.largeur, zone.hauteur, 1, 2, 3));
            auto c = enregistrer_capture(*t.app, std::move(n));
            ASSERT_TRUE(c) << c.error();
            s.garde = c->capture.id;
        }
        **etat.selection.verrouiller() = std::move(s);
    }

    // Calls the command as if from the overlay, since the command checks the caller's window.
    Resultat<Reponse> defiler(const std::string& facon) {
        return t.appeler("captures_selection_defiler", {{"facon", facon}}, LABEL_SELECTION);
    }
    // Gathers the progress payloads in order, checking each went only to the overlay.
    std::vector<JsonOrdonne> progres() {
        std::vector<JsonOrdonne> r;
        for (const auto& e : t.evenements.emis())
            if (e.nom == "captures://defile") {
                EXPECT_EQ(e.cible, LABEL_SELECTION);
                r.push_back(e.charge);
            }
        return r;
    }
    std::vector<std::string> erreurs() {
        std::vector<std::string> r;
        for (const auto& e : t.evenements.emis())
            if (e.nom == "captures://erreur") r.push_back(e.charge.get<std::string>());
        return r;
    }
    // Empty both when no selection is open and when it keeps no capture.
    std::optional<int64_t> garde() {
        auto g = etat.selection.verrouiller();
        return **g ? (**g)->garde : std::nullopt;
    }
    std::vector<int64_t> ids() {
        auto g = t.app->etat<AppState>().base.verrouiller();
        auto q = (*g)->preparer("SELECT id FROM captures ORDER BY id");
        std::vector<int64_t> v;
        while (*q->pas()) v.push_back(q->entier(0));
        return v;
    }
    // Decodes the stored file with a 2^31 size limit; a missing row or undecodable file fails the
    // test and yields an empty image.
    ImageRgba image_stockee(int64_t id) {
        auto g = t.app->etat<AppState>().base.verrouiller();
        auto q = (*g)->preparer("SELECT fichier FROM captures WHERE id = ?");
        q->lier(1, id);
        EXPECT_TRUE(*q->pas());
        auto image = decoder_png(lire_octets(t.dossier / "Captures" / q->texte(0)), 1ull << 31);
        EXPECT_TRUE(image);
        return image ? std::move(*image) : ImageRgba{};
    }
    // A run in progress sets this flag; every path out of a run must clear it, or later runs would
    // be refused.
    bool drapeau_present() { return static_cast<bool>(**etat.defilement.verrouiller()); }
};

TEST_F(Defilante, VersLeBasRecolleToutLeDocumentEtRemplaceLaCaptureGardee) {
    // Worked numbers: zone 400×300 at (100,100) over a 1000-row document leaves 700 rows below; at
    // 50 rows per notch that is 14 moves, so 15 views, ending at length 1000.
    ecran.document = document(400, 1000);
    ouvrir({100, 100, 400, 300});
    const int64_t avant = *garde();
    ecran.curseur = {1000, 700};
    ASSERT_TRUE(defiler("bas"));
    // The pointer went to the zone's centre and came back.
    ASSERT_GE(ecran.deplacements.size(), 2u);
    // The centre is (100 + 400/2, 100 + 300/2) = (300, 250); the pointer then returns to where it
    // was.
    EXPECT_EQ(ecran.deplacements.front(), std::make_pair(300, 250));
    EXPECT_EQ(ecran.deplacements.back(), std::make_pair(1000, 700));
    EXPECT_EQ(ecran.molettes.front(), -120);
    // 700 rows to go at 50 a notch: 14 appended views, then two unmoved.
    const auto p = progres();
    ASSERT_EQ(p.size(), 14u);
    EXPECT_EQ(p.back(), JsonOrdonne::parse(R"({"vues":15,"longueur":1000,"perdue":false})"));
    // 16 notches: the 14 that moved plus the 2 unmoved views that end the run.
    EXPECT_EQ(ecran.molettes.size(), 16u);
    EXPECT_TRUE(erreurs().empty());
    // The overlay's hole, then its end.
    EXPECT_FALSE(t.fenetres.existe(LABEL_SELECTION));
    EXPECT_NE(std::find(t.fenetres.journal.begin(), t.fenetres.journal.end(), "percer " + std::string(LABEL_SELECTION)),
              t.fenetres.journal.end());
    EXPECT_FALSE(drapeau_present());
    // The stitched picture is the document; the zone kept before is in the bin.
    const auto liste = ids();
    ASSERT_EQ(liste.size(), 1u);
    // A single row with a new id: the stitched capture replaced the kept one instead of adding to
    // it.
    EXPECT_NE(liste[0], avant);
    const ImageRgba image = image_stockee(liste[0]);
    EXPECT_EQ(image.largeur, 400u);
    EXPECT_EQ(image.hauteur, 1000u);
    EXPECT_TRUE(image.pixels == ecran.document.pixels);
    EXPECT_FALSE(std::filesystem::is_empty(t.dossier / "Captures" / "corbeille"));
    EXPECT_EQ(t.evenements.compter("captures://changee"), 1u);
}

TEST_F(Defilante, FaconInconnueEtSelectionFermee) {
    ouvrir({100, 100, 400, 300});
    // Facon values are matched exactly, so "Bas" is refused and no run flag is left behind.
    EXPECT_EQ(defiler("Bas").error(), "Façon de défiler inconnue.");
    EXPECT_FALSE(drapeau_present());
    // A call without `facon` fails too.
    EXPECT_FALSE(t.appeler("captures_selection_defiler", Json::object(), LABEL_SELECTION));
    ASSERT_TRUE(t.fenetres.detruire(LABEL_SELECTION));
    EXPECT_EQ(defiler("bas").error(), "La sélection est fermée.");
    EXPECT_TRUE(ecran.molettes.empty());
}

TEST_F(Defilante, UneSeuleCaptureDefilanteALaFois) {
    ouvrir({100, 100, 400, 300});
    std::optional<Resultat<Reponse>> seconde;
    // The fake calls this after each copy; at the second, a second run is sent through the real
    // dispatcher while the first is still going.
    ecran.apres_copie = [&](uint32_t n) {
        if (n != 2) return;
        auto promesse = std::make_shared<std::promise<Resultat<Reponse>>>();
        auto futur = promesse->get_future();
        AppelCommande appel{
            "captures_selection_defiler", {{"facon", "haut"}}, LABEL_SELECTION, [promesse](Resultat<Reponse> r) {
                promesse->set_value(std::move(r));
            }};
        t.app->commandes().aiguiller(*t.app, std::move(appel));
        // Blocks the first run until the second call answers, so this test would hang if that call
        // waited for the first run to end.
        seconde = futur.get();
    };
    ASSERT_TRUE(defiler("bas"));
    ASSERT_TRUE(seconde);
    EXPECT_EQ(seconde->error(), "Une capture défilante est déjà en cours.");
    EXPECT_GT(progres().size(), 5u) << "the first run went on";
}

TEST_F(Defilante, PageQuiNeDefilePasRienNaDefile) {
    ouvrir({100, 100, 400, 300});
    const int64_t avant = *garde();
    // With the fake not scrolling, both notches leave the view unmoved, so nothing is appended and
    // the kept capture stays.
    ecran.defile = false;
    ASSERT_TRUE(defiler("bas"));
    EXPECT_EQ(ecran.molettes.size(), 2u);
    EXPECT_TRUE(progres().empty());
    EXPECT_EQ(erreurs(), std::vector<std::string>{"Rien n'a défilé. Essayez « Je fais défiler moi-même »."});
    EXPECT_FALSE(t.fenetres.existe(LABEL_SELECTION));
    EXPECT_EQ(ids(), std::vector<int64_t>{avant});
}

TEST_F(Defilante, ArretAvantLaPremiereIteration) {
    ouvrir({100, 100, 400, 300});
    // Stopping during the very first copy: no notch is sent and the run reports that nothing
    // scrolled.
    ecran.apres_copie = [&](uint32_t) { arreter_defilement(*t.app); };
    ASSERT_TRUE(defiler("bas"));
    EXPECT_TRUE(ecran.molettes.empty());
    EXPECT_EQ(ecran.copies, 1u);
    EXPECT_EQ(erreurs(), std::vector<std::string>{"Rien n'a défilé. Essayez « Je fais défiler moi-même »."});
    EXPECT_FALSE(t.fenetres.existe(LABEL_SELECTION));
}

TEST_F(Defilante, ArretEnCoursGardeCeQuiEstRecolle) {
    ouvrir({100, 100, 400, 300});
    ecran.apres_copie = [&](uint32_t n) {
        if (n == 4) arreter_defilement(*t.app);
    };
    ASSERT_TRUE(defiler("bas"));
    EXPECT_EQ(ecran.copies, 4u);
    // Four views: 300 rows of the first view plus 3 × 50 appended gives 450, the height stored.
    EXPECT_EQ(progres().back(), JsonOrdonne::parse(R"({"vues":4,"longueur":450,"perdue":false})"));
    EXPECT_EQ(image_stockee(ids().back()).hauteur, 450u);
}

TEST_F(Defilante, QuantiteDeMoletteSelonLaTailleDeLaZone) {
    // Wheel quantity by scroll direction and zone size: 599 pixels along the scroll gives one 120
    // step, 600 gives 240; down is negative, up and right positive.
    struct Cas {
        const char* facon;
        ZoneEcran zone;
        int32_t quantite;
    } cas[] = {
        {"bas", {10, 10, 300, 599}, -120},   {"bas", {10, 10, 300, 600}, -240},   {"haut", {10, 10, 300, 600}, 240},
        {"droite", {10, 10, 599, 700}, 120}, {"droite", {10, 10, 600, 100}, 240},
    };
    // The document never moves, so each run ends after its first notches and only the first
    // quantity is checked.
    ecran.defile = false;
    for (const auto& c : cas) {
        ecran.molettes.clear();
        ouvrir(c.zone, false);
        ASSERT_TRUE(defiler(c.facon));
        ASSERT_FALSE(ecran.molettes.empty());
        EXPECT_EQ(ecran.molettes.front(), c.quantite) << c.facon << " " << c.zone.largeur << "x" << c.zone.hauteur;
    }
}

TEST_F(Defilante, ImmobilesEtPerduesDepuisLaDerniereAjoutee) {
    // Appended, then unmoved, lost, unmoved: two unmoved since the last
    // append end the run, though not in a row.
    ecran.pixels_par_cran = 0;
    ouvrir({100, 100, 400, 300});
    // Copy 2 is 60 rows on (appended, 360 long); copy 3 is unmoved; copy 4 jumped 2000 and matches
    // nothing; copy 5 is back at 60, unmoved again: the second unmoved since the append.
    ecran.apres_copie = [&](uint32_t n) {
        if (n == 1) ecran.faire_defiler(60);
        if (n == 3) ecran.faire_defiler(2000);  // nothing of it matches
        if (n == 4) ecran.faire_defiler(-2000);
    };
    ASSERT_TRUE(defiler("bas"));
    EXPECT_EQ(ecran.copies, 5u);
    // Lost views of an automatic way never say so.
    EXPECT_EQ(progres(), std::vector<JsonOrdonne>{JsonOrdonne::parse(R"({"vues":2,"longueur":360,"perdue":false})")});

    // Three lost views since the last append end it, and what was stitched
    // is stored.
    ecran.copies = 0;
    ecran.position = 0;
    ouvrir({100, 100, 400, 300});
    // After one append, each later copy is 600 rows further on, so copies 3 to 5 are three lost
    // views in a row.
    ecran.apres_copie = [&](uint32_t n) {
        if (n == 1) ecran.faire_defiler(60);
        if (n >= 2) ecran.faire_defiler(600);  // far from the last appended view
    };
    ASSERT_TRUE(defiler("bas"));
    EXPECT_EQ(ecran.copies, 5u);
    EXPECT_EQ(progres().size(), 2u) << "one append in each run";
    EXPECT_EQ(image_stockee(ids().back()).hauteur, 360u);
}

TEST_F(Defilante, LongueurMaximaleEtLimitesDeTemps) {
    // 20000 rows reached: the run stops with at most one view more.
    ecran.document = document(64, 26000);
    ecran.vitre = {100, 100, 64, 700};
    ecran.pixels_par_cran = 150;
    ouvrir({100, 100, 64, 700}, false);
    ASSERT_TRUE(defiler("bas"));
    const ImageRgba longue = image_stockee(ids().back());
    EXPECT_GE(longue.hauteur, 20000u);
    EXPECT_LE(longue.hauteur, 20000u + 700u);
    // The stored picture must equal the document's first rows exactly, whatever its final height.
    EXPECT_TRUE(std::equal(longue.pixels.begin(), longue.pixels.end(), ecran.document.pixels.begin()));

    // 10 s lost at every step: the 120 s limit comes at the twelfth.
    saut = 10s;
    ecran.position = 0;
    ecran.copies = 0;
    ecran.apres_copie = nullptr;
    ouvrir({100, 100, 64, 700}, false);
    ASSERT_TRUE(defiler("bas"));
    EXPECT_EQ(ecran.copies, 13u);

    // The manual way's 300 s come at the thirtieth step; the user scrolls
    // and rests in turn.
    ecran.position = 0;
    ecran.copies = 0;
    ecran.apres_copie = [&](uint32_t n) {
        // Odd copies scroll 100 rows, even ones rest; each step sleeps 150 ms plus 10 s, so 29
        // steps are 294.35 s and 30 reach 304.5 s, past 300 s: 31 copies.
        if (n % 2 == 1) ecran.faire_defiler(100);
    };
    ouvrir({100, 100, 64, 700}, false);
    ASSERT_TRUE(defiler("manuel"));
    EXPECT_EQ(ecran.copies, 31u);
    EXPECT_EQ(sommes.back(), 150ms);
}

TEST_F(Defilante, ManuelAttendLeReposEtGardeLeSensTrouve) {
    ecran.document = document(2000, 300);
    // A wide document in a 400×300 pane, so the manual way has to find the sideways direction
    // itself.
    ecran.horizontal = true;
    ecran.vitre = {100, 100, 400, 300};
    ouvrir({100, 100, 400, 300});
    // The user drags the content left 40 pixels a step for 3 steps, rests,
    // then scrolls vertically (which this pane cannot show: the fake
    // jumps instead), then comes back.
    ecran.apres_copie = [&](uint32_t n) {
        // Copies 1 to 3 drag 40 pixels each and 5 jumps 700; 7 comes back 650, leaving the content
        // 50 past view 5; 9 stops the run.
        if (n >= 1 && n <= 3) ecran.faire_defiler(40);
        if (n == 5) ecran.faire_defiler(700);
        if (n == 7) ecran.faire_defiler(-650);
        if (n == 9) arreter_defilement(*t.app);
    };
    ASSERT_TRUE(defiler("manuel"));
    EXPECT_TRUE(ecran.deplacements.empty()) << "the manual way leaves the pointer alone";
    EXPECT_TRUE(ecran.molettes.empty());
    // Moving views 2 to 4 are not stitched; view 5 at rest is, as one 120
    // pixel move left. Then lost once (said once), then found again.
    EXPECT_EQ(progres(), (std::vector<JsonOrdonne>{
                             JsonOrdonne::parse(R"({"vues":2,"longueur":520,"perdue":false})"),
                             JsonOrdonne::parse(R"({"vues":2,"longueur":520,"perdue":true})"),
                             JsonOrdonne::parse(R"({"vues":3,"longueur":570,"perdue":false})"),
                         }));
    const ImageRgba image = image_stockee(ids().back());
    EXPECT_EQ(image.largeur, 570u);
    EXPECT_EQ(image.hauteur, 300u);
}

TEST_F(Defilante, ErreursRemettentLeCurseurEtLaisseLaSelectionOuverte) {
    struct Cas {
        // `echec` makes that copy fail; `raccourcie` makes it come back smaller than the zone.
        std::optional<uint32_t> echec, raccourcie;
        const char* texte;
    } cas[] = {
        {1, std::nullopt, "Lecture de la zone impossible : écran débranché"},
        {3, std::nullopt, "Lecture de la zone impossible : écran débranché"},
        {std::nullopt, 3, "La zone relue n'a plus sa taille."},
    };
    for (const auto& c : cas) {
        ecran.copies = 0;
        ecran.position = 0;
        ecran.copie_en_echec = c.echec;
        ecran.copie_raccourcie = c.raccourcie;
        // Half-pixel pointer so restoring it shows the rounding: −3.5 → −4, 2.5 → 3.
        ecran.curseur = {-3.5, 2.5};
        // A failed run leaves the overlay open, so it is only reopened when missing.
        if (!t.fenetres.existe(LABEL_SELECTION)) ouvrir({100, 100, 400, 300});
        const auto avant = garde();
        const auto liste = ids();
        EXPECT_EQ(defiler("bas").error(), c.texte);
        EXPECT_EQ(ecran.deplacements.back(), std::make_pair(-4, 3)) << "halves away from zero";
        EXPECT_TRUE(t.fenetres.existe(LABEL_SELECTION));
        // The hole opened for the run must be closed again after an error.
        EXPECT_FALSE(t.fenetres.fenetres[LABEL_SELECTION].trou) << "the overlay takes the pointer again";
        EXPECT_EQ(garde(), avant);
        EXPECT_EQ(ids(), liste);
        EXPECT_FALSE(drapeau_present());
    }
}

TEST_F(Defilante, MoletteRetenueHorsDeLaZoneOuAvecUneTouche) {
    // The user moves the pointer away after the first view: no wheel
    // reaches another window, and the run ends as unmoved.
    ouvrir({100, 100, 400, 300});
    // At the second copy the pointer is moved away, under the fake's own lock as the run reads it.
    ecran.apres_copie = [&](uint32_t n) {
        if (n == 2) {
            std::lock_guard g(ecran.m);
            ecran.curseur = {900, 700};
        }
    };
    ASSERT_TRUE(defiler("bas"));
    // Only the first notch went out; with the pointer outside the zone the second is withheld, and
    // the view counts as unmoved.
    EXPECT_EQ(ecran.molettes.size(), 1u);
    EXPECT_EQ(ecran.copies, 2u);
    // The one notch moved 50 rows: 300 + 50 = 350.
    EXPECT_EQ(image_stockee(ids().back()).hauteur, 350u);

    ecran.molettes.clear();
    ecran.position = 0;
    ecran.copies = 0;
    ecran.apres_copie = nullptr;
    // A held modifier key keeps even the first notch from being sent, leaving one copy.
    ecran.modificateur = true;
    ouvrir({100, 100, 400, 300});
    ASSERT_TRUE(defiler("bas"));
    EXPECT_TRUE(ecran.molettes.empty());
    EXPECT_EQ(ecran.copies, 1u);
}

}  // namespace
