/*
 * Tests the snapshot of the video recording state for each phase, its JSON text, the warning line,
 * the number format of levels, the event sent to the bar window, and the `video_etat` command.
 * `remplir` fills every field a recording can hold, so each phase's output shows which fields that
 * phase leaves out. `filmant` builds a filming recording with engine notes, levels and zoom set,
 * optionally paused. Expected JSON is compared byte for byte, so key order and number format are
 * part of the contract.
 */
#include "video/vue_etat_video.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "application/commandes/enregistrement.hpp"
#include "faux/application_test.hpp"
#include "faux/enregistrements_video.hpp"
#include "faux/evenements_faux.hpp"

using namespace pixomare;
using namespace std::chrono_literals;

namespace {

// Recordings start 1000 s after the clock's epoch, away from zero.
const InstantVideo DEBUT = InstantVideo{} + 1000s;

// The view with no recording. Both the first emitted event and the command return it.
const char* const VUE_AUCUN =
    R"({"phase":"aucun","reste":0,"actifMs":0,"avertissement":null,"niveaux":{"micro":0,"son":0},"notes":[],)"
    R"("cameras":[],"cible":null,"zoom":false,"projecteur":false,"outil":"souris","raccourcisEffets":["","",""]})";

const Cible ZONE = CibleZone{EcranCible{"DP-1", {-1920, 0}, {1920, 1080}}, {8, 16, 640, 480}};
const std::array<std::string, 3> LIBELLES{"Ctrl + Alt + Z", "Ctrl + Alt + L", "Ctrl + Alt + D"};

// What every phase holds, so that each column of the view shows what it leaves out.
void remplir(EnregistrementVideo& e) {
    e.cameras = {{"c1", "Caméra \"1\""}};
    e.notes_bulle = {"zone trop petite"};
    e.notes_preparation = {"écran de la scène absent"};
    e.notes_lancement = {"sans son (périphériques muets)"};
    e.libelles_raccourcis = LIBELLES;
    e.cible = ZONE;
    e.reste = 2;
    e.outil = OutilVideo::crayon;
}

// The default time of 65 s after `DEBUT` gives `actifMs` 65000 while filming.
std::string vue(const EnregistrementVideo& e, InstantVideo maintenant = DEBUT + 65s) {
    return serialiser_etat_video(instantane_etat_video(e, maintenant));
}

EnregistrementVideo filmant(bool en_pause) {
    auto e = test::enregistrement_filme(DEBUT);
    remplir(e);
    auto& moteur = *e.tournage->moteur;
    // A pause starting at 10 s switches the phase to "pause" and freezes `actifMs` at 10000.
    if (en_pause) (*moteur.pauses.verrouiller())->debut_pause = 10.0;
    **moteur.notes.verrouiller() = {"micro débranché"};
    **moteur.niveaux.verrouiller() = {0.5f, 1.0f};
    (*e.effets->verrouiller())->zoom.cible = true;
    return e;
}

}  // namespace

// Prepare lists the level-measuring notes with a capitalized first letter ("ß" becomes "SS"), then
// the bubble and preparation notes, plus cameras and target. Countdown shows only `reste`. Filming
// folds launch, engine and bubble notes into `avertissement`, empties `notes`, and hides the
// target.
TEST(VueEtatVideo, ChaquePhaseOctetPourOctet) {
    EXPECT_EQ(serialiser_etat_video(vue_aucun()), VUE_AUCUN);

    auto prepare = test::enregistrement_prepare();
    remplir(prepare);
    prepare.mesure_niveaux.emplace();
    **prepare.mesure_niveaux->niveaux->verrouiller() = {0.25f, 0.1f};
    **prepare.mesure_niveaux->notes->verrouiller() = {"micro introuvable", "ßon coupé"};
    EXPECT_EQ(
        vue(prepare),
        R"({"phase":"prepare","reste":0,"actifMs":0,"avertissement":null,"niveaux":{"micro":0.25,"son":0.1},)"
        R"("notes":["Micro introuvable","SSon coupé","zone trop petite","écran de la scène absent"],)"
        R"("cameras":[{"id":"c1","nom":"Caméra \"1\""}],)"
        R"("cible":{"genre":"zone","ecran":{"nom":"DP-1","position":[-1920,0],"taille":[1920,1080]},"zone":[8,16,640,480]},)"
        R"("zoom":false,"projecteur":false,"outil":"souris",)"
        R"("raccourcisEffets":["Ctrl + Alt + Z","Ctrl + Alt + L","Ctrl + Alt + D"]})");
    // Without a level measure, levels are zero and its notes disappear.
    prepare.mesure_niveaux.reset();
    EXPECT_NE(
        vue(prepare).find(R"("niveaux":{"micro":0,"son":0},"notes":["zone trop petite","écran de la scène absent"])"),
        std::string::npos)
        << "without a level measuring";

    auto decompte = test::enregistrement_en_decompte();
    remplir(decompte);
    EXPECT_EQ(
        vue(decompte),
        R"({"phase":"decompte","reste":2,"actifMs":0,"avertissement":null,"niveaux":{"micro":0,"son":0},"notes":[],)"
        R"("cameras":[],"cible":null,"zoom":false,"projecteur":false,"outil":"souris","raccourcisEffets":["","",""]})");

    EXPECT_EQ(vue(filmant(false)),
              R"({"phase":"filme","reste":0,"actifMs":65000,)"
              R"("avertissement":"Sans son (périphériques muets), micro débranché, zone trop petite",)"
              R"("niveaux":{"micro":0.5,"son":1},"notes":[],"cameras":[{"id":"c1","nom":"Caméra \"1\""}],"cible":null,)"
              R"("zoom":true,"projecteur":false,"outil":"crayon",)"
              R"("raccourcisEffets":["Ctrl + Alt + Z","Ctrl + Alt + L","Ctrl + Alt + D"]})");
    EXPECT_EQ(vue(filmant(true)),
              R"({"phase":"pause","reste":0,"actifMs":10000,)"
              R"("avertissement":"Sans son (périphériques muets), micro débranché, zone trop petite",)"
              R"("niveaux":{"micro":0.5,"son":1},"notes":[],"cameras":[{"id":"c1","nom":"Caméra \"1\""}],"cible":null,)"
              R"("zoom":true,"projecteur":false,"outil":"crayon",)"
              R"("raccourcisEffets":["Ctrl + Alt + Z","Ctrl + Alt + L","Ctrl + Alt + D"]})");

    auto sans_effets = filmant(false);
    // Without effect state, zoom and projector both read false.
    sans_effets.effets.reset();
    EXPECT_NE(vue(sans_effets).find(R"("zoom":false,"projecteur":false)"), std::string::npos);
    auto projecteur = filmant(false);
    (*projecteur.effets->verrouiller())->projecteur.cible = true;
    EXPECT_NE(vue(projecteur).find(R"("zoom":true,"projecteur":true)"), std::string::npos);
}

TEST(VueEtatVideo, Avertissement) {
    struct Cas {
        std::vector<std::string> lancement, moteur, bulle;
        std::chrono::nanoseconds actif;
        std::optional<std::string> attendu;
    } cas[] = {
        {{}, {}, {}, 3299999500us, std::nullopt},
        {{}, {}, {}, 3300s, "Arrêt automatique à une heure"},
        {{"sans son (périphériques muets)"},
         {"micro débranché"},
         {},
         3300s,
         "Sans son (périphériques muets), micro débranché. Arrêt automatique à une heure"},
        {{}, {}, {"bulle perdue"}, 3299999500us, "Bulle perdue"},
        {{}, {"écran perdu"}, {"b"}, 1s, "Écran perdu, b"},
        {{"ßa"}, {}, {}, 1s, "SSa"},
        {{"1 note"}, {}, {}, 1s, "1 note"},
    };
    for (const auto& c : cas) {
        auto e = test::enregistrement_filme(DEBUT);
        e.notes_lancement = c.lancement;
        e.notes_bulle = c.bulle;
        e.notes_preparation = {"jamais montrée"};
        **e.tournage->moteur->notes.verrouiller() = c.moteur;
        const auto v = instantane_etat_video(e, DEBUT + std::chrono::duration_cast<InstantVideo::duration>(c.actif));
        EXPECT_EQ(v.avertissement, c.attendu) << (c.attendu ? *c.attendu : "null");
    }
}

TEST(VueEtatVideo, NiveauxEnNombresCourts) {
    VueEtatVideo v;
    v.niveaux = {std::nanf(""), 0.123456789f};
    // NaN becomes null. Floats are written in the shortest form that reads back as the same float:
    // 0.123456789f → 0.12345679, and 1e-7f → 1e-07.
    EXPECT_NE(serialiser_etat_video(v).find(R"("niveaux":{"micro":null,"son":0.12345679})"), std::string::npos);
    v.niveaux = {1e-7f, 0.7f};
    EXPECT_NE(serialiser_etat_video(v).find(R"("niveaux":{"micro":1e-07,"son":0.7})"), std::string::npos);
}

TEST(VueEtatVideo, EnvoyeeALaBarreSeulement) {
    EtatVideo etat;
    test::EvenementsFaux evenements;
    // Emitting without any recording still sends the empty view.
    emettre_etat_video(etat, evenements, DEBUT);
    auto prepare = test::enregistrement_prepare();
    remplir(prepare);
    ASSERT_TRUE(installer_preparation(etat, std::move(prepare)));
    emettre_etat_video(etat, evenements, DEBUT);
    const auto emis = evenements.emis();
    ASSERT_EQ(emis.size(), 2u);
    for (const auto& e : emis) {
        EXPECT_EQ(e.cible, "video-barre");
        EXPECT_EQ(e.nom, "video://etat");
    }
    EXPECT_EQ(ecrire_json(emis[0].charge), VUE_AUCUN);
    EXPECT_EQ(ecrire_json(emis[1].charge), serialiser_etat_video(vue_etat_courante(etat, DEBUT)));
}

TEST(VueEtatVideo, CommandeEtat) {
    test::ApplicationDeTest t;
    auto& etat = t.app->etats().enregistrer<EtatVideo>();
    // The registered clock fixes "now" at 65 s after `DEBUT`, matching `vue`.
    t.app->etats().enregistrer<HorlogeVideo>(HorlogeVideo{[] { return DEBUT + 65s; }, {}});
    enregistrer_toutes_les_commandes(t.app->commandes());
    auto r = t.appeler("video_etat", Json::object(), "video-barre");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(test::json_de(r).dump(), VUE_AUCUN);
    **etat.enregistrement.verrouiller() = filmant(false);
    EXPECT_EQ(test::json_de(t.appeler("video_etat")).dump(), vue(filmant(false)));
    EXPECT_EQ(t.evenements.compter("video://etat"), 0u) << "answering sends nothing";
}
