/*
 * Tests the recording state as seen through the phase that vue_etat_courante reports: aucun,
 * prepare, decompte, filme or pause. It covers the handover of the preparation at launch, id
 * numbering, the active-duration arithmetic with pauses, and the loop that relays state events
 * while a recording is prepared. `amener` reaches each phase by calling the real operations in
 * order: installer_preparation, then prendre_pour_lancement, then publier_tournage with an engine
 * whose clock is started. The Relais fixture replaces sleeping with a callback that records each
 * wait, so loop turns are counted without real time passing.
 */
#include "video/etat_video.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "faux/application_test.hpp"
#include "faux/enregistrements_video.hpp"
#include "faux/evenements_faux.hpp"
#include "video/relais_etat.hpp"
#include "video/vue_etat_video.hpp"

using namespace pixomare;
using namespace std::chrono_literals;

namespace {

// A fixed instant well past the clock's epoch, so the offsets used below, including -1 s, stay on
// either side of it.
const InstantVideo DEBUT = InstantVideo{} + 1000s;

// The phase is read 5 s after DEBUT, so a pause opened at 1.0 s is already in progress when it is
// read.
PhaseVue phase_vue(EtatVideo& etat) { return vue_etat_courante(etat, DEBUT + 5s).phase; }

// A state in the given phase; its recording (if any) has id `*id`.
void amener(EtatVideo& etat, PhaseVue phase, uint64_t* id) {
    *id = 0;
    if (phase == PhaseVue::aucun) return;
    *id = *installer_preparation(etat, test::enregistrement_prepare());
    if (phase == PhaseVue::prepare) return;
    ASSERT_TRUE(prendre_pour_lancement(etat));
    if (phase == PhaseVue::decompte) return;
    auto moteur = std::make_shared<EtatMoteur>();
    **moteur->horloge.verrouiller() = DEBUT;
    // An open pause on the engine is what makes the phase read as pause rather than filme.
    if (phase == PhaseVue::pause) (*moteur->pauses.verrouiller())->debut_pause = 1.0;
    // A fresh effect state is published, with an empty list of notes.
    ASSERT_TRUE(publier_tournage(etat, *id, Tournage{moteur}, std::make_shared<Verrou<EtatEffets>>(), {}));
}

constexpr PhaseVue AUCUN = PhaseVue::aucun, PREPARE = PhaseVue::prepare, DECOMPTE = PhaseVue::decompte,
                   FILME = PhaseVue::filme, PAUSE = PhaseVue::pause;

}  // namespace

// Every operation is applied from each of the five phases, each on a fresh state. For example,
// publier_tournage from pause gives FILME, because the engine it publishes has no open pause.
// retirer_preparation only clears the prepare phase and leaves launched recordings as they are.
TEST(EtatVideo, ChaquePhaseSousChaqueOperation) {
    struct Operation {
        const char* nom;
        // Applied to the state holding recording `id`; answers whether it acted.
        std::function<bool(EtatVideo&, uint64_t id)> faire;
        // The phase after it, from aucun, prepare, decompte, filme, pause.
        PhaseVue apres[5];
    } operations[] = {
        {"installer_preparation",
         [](EtatVideo& e, uint64_t) { return installer_preparation(e, test::enregistrement_prepare()).has_value(); },
         {PREPARE, PREPARE, DECOMPTE, FILME, PAUSE}},
        {"prendre_pour_lancement",
         [](EtatVideo& e, uint64_t) { return prendre_pour_lancement(e).has_value(); },
         {AUCUN, DECOMPTE, DECOMPTE, FILME, PAUSE}},
        {"ecrire_reste",
         [](EtatVideo& e, uint64_t id) { return ecrire_reste(e, id, 2); },
         {AUCUN, PREPARE, DECOMPTE, FILME, PAUSE}},
        {"ecrire_reste d'un autre",
         [](EtatVideo& e, uint64_t id) { return ecrire_reste(e, id + 1, 2); },
         {AUCUN, PREPARE, DECOMPTE, FILME, PAUSE}},
        {"publier_tournage",
         [](EtatVideo& e, uint64_t id) {
             auto moteur = std::make_shared<EtatMoteur>();
             **moteur->horloge.verrouiller() = DEBUT;
             return publier_tournage(e, id, Tournage{moteur}, nullptr, {"note"});
         },
         {AUCUN, PREPARE, FILME, FILME, FILME}},
        {"publier_tournage d'un autre",
         [](EtatVideo& e, uint64_t id) {
             return publier_tournage(e, id + 1, Tournage{std::make_shared<EtatMoteur>()}, nullptr, {});
         },
         {AUCUN, PREPARE, DECOMPTE, FILME, PAUSE}},
        {"retirer_enregistrement",
         [](EtatVideo& e, uint64_t) { return retirer_enregistrement(e).has_value(); },
         {AUCUN, AUCUN, AUCUN, AUCUN, AUCUN}},
        {"retirer_preparation",
         [](EtatVideo& e, uint64_t) { return retirer_preparation(e).has_value(); },
         {AUCUN, AUCUN, DECOMPTE, FILME, PAUSE}},
        {"retirer_si_courant",
         [](EtatVideo& e, uint64_t id) { return retirer_si_courant(e, id).has_value(); },
         {AUCUN, AUCUN, AUCUN, AUCUN, AUCUN}},
        {"retirer_si_courant d'un autre",
         [](EtatVideo& e, uint64_t id) { return retirer_si_courant(e, id + 1).has_value(); },
         {AUCUN, PREPARE, DECOMPTE, FILME, PAUSE}},
    };
    // Same order as the `apres` columns, so depart[i] and op.apres[i] describe the same starting
    // phase.
    const PhaseVue depart[] = {AUCUN, PREPARE, DECOMPTE, FILME, PAUSE};
    for (const auto& op : operations) {
        for (size_t i = 0; i < 5; ++i) {
            EtatVideo etat;
            uint64_t id = 0;
            amener(etat, depart[i], &id);
            ASSERT_EQ(phase_vue(etat), depart[i]);
            // The operation's success flag is kept so the check below can tell "acted" from "did
            // nothing".
            const bool a_agi = op.faire(etat, id);
            const auto apres = phase_vue(etat);
            EXPECT_EQ(apres, op.apres[i]) << op.nom << " depuis la phase " << i;
            // An operation that acts on nothing leaves the recording as it was.
            if (!a_agi) {
                EXPECT_EQ(apres, depart[i]) << op.nom << " depuis la phase " << i;
            }
            // installer_preparation from aucun creates a recording with a new id, while `id` is 0
            // there, so the id check is skipped for that operation.
            if (apres != AUCUN && std::string(op.nom) != "installer_preparation") {
                EXPECT_EQ((*etat.enregistrement.verrouiller())->value().id, id) << op.nom;
            }
        }
    }
}

TEST(EtatVideo, RefusEtPriseDuLancement) {
    EtatVideo etat;
    EXPECT_EQ(prendre_pour_lancement(etat).error(), "Rien à lancer.");
    auto preparation = test::enregistrement_prepare();
    // Every field is set away from the test default so the handed-over copy can be checked field
    // by field.
    preparation.reglages->micro = false;
    preparation.mesure_niveaux.emplace();
    // The stop flag is kept before the preparation is moved, so it can still be read after the
    // launch takes the measuring.
    auto arret = preparation.mesure_niveaux->arret;
    preparation.zone = {2, 4, 640, 480};
    preparation.position_barre = {-10, 20};
    preparation.fenetre_avant = 77;
    const auto id = *installer_preparation(etat, std::move(preparation));
    // A second installation is refused while one exists, and it does not disturb the first.
    EXPECT_EQ(installer_preparation(etat, test::enregistrement_prepare()).error(),
              "Un enregistrement vidéo est déjà en cours.");
    auto prise = prendre_pour_lancement(etat);
    ASSERT_TRUE(prise);
    EXPECT_EQ(prise->id, id);
    EXPECT_FALSE(prise->reglages.micro);
    EXPECT_EQ(prise->zone.largeur, 640u);
    EXPECT_EQ(prise->position_barre.x, -10);
    EXPECT_EQ(prise->fenetre_avant, 77u);
    ASSERT_TRUE(prise->mesure_niveaux);
    {
        auto g = etat.enregistrement.verrouiller();
        // The launch moves the settings out of the stored recording, leaving an empty optional
        // behind.
        EXPECT_FALSE((**g)->reglages);
        EXPECT_FALSE((**g)->mesure_niveaux) << "the launch takes the level measuring";
    }
    // Once taken, the same preparation cannot be launched twice.
    EXPECT_EQ(prendre_pour_lancement(etat).error(), "Rien à lancer.");
    EXPECT_FALSE(arret->load());
    prise->mesure_niveaux.reset();
    EXPECT_TRUE(arret->load()) << "releasing the measuring stops it";
}

TEST(EtatVideo, ChaqueTentativeUseUnId) {
    EtatVideo etat;
    // The first preparation gets id 1. The two refused installations still use up ids 2 and 3, so
    // the next successful one after removal gets 4.
    EXPECT_EQ(installer_preparation(etat, test::enregistrement_prepare()), 1u);
    EXPECT_FALSE(installer_preparation(etat, test::enregistrement_prepare()));
    EXPECT_FALSE(installer_preparation(etat, test::enregistrement_prepare()));
    ASSERT_TRUE(retirer_enregistrement(etat));
    EXPECT_EQ(installer_preparation(etat, test::enregistrement_prepare()), 4u);
    EXPECT_EQ((*etat.enregistrement.verrouiller())->value().id, 4u);
}

// Each case gives the active time in ms. Ended pauses up to the current instant are subtracted,
// and the time is frozen at the start of an open pause or of an ended pause that contains the
// current instant. For example, at 100 s with pauses {10,20} and {90,110}, the time is frozen at
// 90 s and minus 10 s gives 80'000.
TEST(EtatVideo, DureeActive) {
    using Intervalles = std::vector<std::pair<double, double>>;
    struct Cas {
        const char* nom;
        bool demarre;
        std::chrono::nanoseconds ecoule;
        std::optional<double> debut_pause;
        Intervalles intervalles;
        uint64_t attendu;
    } cas[] = {
        {"clock not started", false, 10s, {}, {}, 0},
        {"clock earlier than the start", true, -1s, {}, {}, 0},
        {"no pause", true, 1500ms, {}, {}, 1'500},
        {"ended pauses left out", true, 100s, {}, {{10, 20}, {30, 35}}, 85'000},
        {"frozen at the pause in progress", true, 100s, 50.0, {{10, 20}}, 40'000},
        {"a pause starting later is ignored", true, 100s, 120.0, {{10, 20}}, 90'000},
        {"inside an ended pause: frozen at its start", true, 100s, {}, {{10, 20}, {90, 110}}, 80'000},
        {"at the end of a pause it is over", true, 100s, {}, {{90, 100}}, 90'000},
        {"pauses ending after the freeze are not taken out", true, 100s, 50.0, {{10, 20}, {60, 70}}, 40'000},
        {"pause started, before it ends", true, 40s, 30.0, {}, 30'000},
        {"pause ended, at its end", true, 45s, {}, {{30, 45}}, 30'000},
        {"pause ended, one second later", true, 46s, {}, {{30, 45}}, 31'000},
        {"below the notice", true, 3400999500us, {}, {{100, 201}}, 3'299'999},
        {"the notice", true, 3401s, {}, {{100, 201}}, 3'300'000},
        {"one hour", true, 3600s, {}, {}, 3'600'000},
    };
    // Each case builds its own engine, so no pause or clock carries over between cases.
    for (const auto& c : cas) {
        auto moteur = std::make_shared<EtatMoteur>();
        if (c.demarre) **moteur->horloge.verrouiller() = DEBUT;
        (*moteur->pauses.verrouiller())->debut_pause = c.debut_pause;
        (*moteur->pauses.verrouiller())->intervalles = c.intervalles;
        // The elapsed time is converted to the clock's own duration type before being added to
        // DEBUT.
        const auto maintenant = DEBUT + std::chrono::duration_cast<InstantVideo::duration>(c.ecoule);
        EXPECT_EQ(duree_active_ms(Tournage{moteur}, maintenant), c.attendu) << c.nom;
    }
    // A Tournage with no engine gives 0.
    EXPECT_EQ(duree_active_ms(Tournage{}, DEBUT), 0u);
}

namespace {

// Runs the relay of `id` on a fake clock; `a_l_attente(n)` runs during the
// n-th wait (from 1).
struct Relais {
    EtatVideo etat;
    test::EvenementsFaux evenements;
    std::vector<std::chrono::milliseconds> attentes;

    void lancer(uint64_t id, const std::function<void(size_t)>& a_l_attente) {
        // The clock always answers DEBUT. Each wait records its duration, fails the test once 100
        // waits pile up, and then runs the test's callback with the wait's number, starting from
        // 1.
        HorlogeVideo horloge{[] { return DEBUT; },
                             [&](std::chrono::milliseconds d) {
                                 attentes.push_back(d);
                                 ASSERT_LT(attentes.size(), 100u) << "the relay does not end";
                                 a_l_attente(attentes.size());
                             }};
        boucle_relais_etat(etat, evenements, horloge, id);
    }
};

}  // namespace

TEST(EtatVideo, RelaisJusquAuLancement) {
    Relais r;
    const auto id = *installer_preparation(r.etat, test::enregistrement_prepare());
    // Taking the launch during the third wait ends the relay with no fourth event, because the
    // recording is no longer in the prepare phase.
    r.lancer(id, [&](size_t n) {
        if (n == 3) {
            ASSERT_TRUE(prendre_pour_lancement(r.etat));
        }
    });
    // The relay sleeps 66 ms between sends.
    EXPECT_EQ(r.attentes, std::vector<std::chrono::milliseconds>(3, 66ms));
    const auto emis = r.evenements.emis();
    ASSERT_EQ(emis.size(), 3u) << "at once, then after each wait while prepared";
    for (const auto& e : emis) {
        EXPECT_EQ(e.cible, "video-barre");
        EXPECT_EQ(e.nom, "video://etat");
        EXPECT_EQ(e.charge["phase"], "prepare");
    }
}

TEST(EtatVideo, RelaisFiniParUneAutrePreparationOuLArret) {
    {
        Relais r;
        const auto id = *installer_preparation(r.etat, test::enregistrement_prepare());
        // At the second wait a new preparation with a new id replaces the relayed one, so the
        // relay stops after sending at once and after the first wait.
        r.lancer(id, [&](size_t n) {
            if (n != 2) return;
            ASSERT_TRUE(retirer_preparation(r.etat));
            ASSERT_TRUE(installer_preparation(r.etat, test::enregistrement_prepare()));
        });
        EXPECT_EQ(r.evenements.emis().size(), 2u);
        EXPECT_EQ(r.attentes.size(), 2u);
    }
    {
        Relais r;
        const auto id = *installer_preparation(r.etat, test::enregistrement_prepare());
        // Removing the recording at the first wait leaves only the event sent at once.
        r.lancer(id, [&](size_t) { ASSERT_TRUE(retirer_enregistrement(r.etat)); });
        EXPECT_EQ(r.evenements.emis().size(), 1u);
    }
    {
        Relais r;
        // With no recording installed, the relay returns before sending anything or waiting.
        r.lancer(1, [](size_t) {});
        EXPECT_TRUE(r.evenements.emis().empty()) << "no recording: nothing sent";
        EXPECT_TRUE(r.attentes.empty());
    }
}

TEST(EtatVideo, RelaisParLApplication) {
    test::ApplicationDeTest t(false);
    auto& etat = t.app->etats().enregistrer<EtatVideo>();
    size_t attentes = 0;
    // The relay run through the application uses the HorlogeVideo registered in its states. Its
    // second wait removes the recording, so two events are expected.
    t.app->etats().enregistrer<HorlogeVideo>(HorlogeVideo{[] { return DEBUT; },
                                                          [&](std::chrono::milliseconds) {
                                                              if (++attentes == 2) retirer_enregistrement(etat);
                                                          }});
    const auto id = *installer_preparation(etat, test::enregistrement_prepare());
    relayer_etat_video(*t.app, id);
    EXPECT_EQ(t.evenements.compter("video://etat"), 2u);
}
