/*
 * Tests the pill's popup menus and the foreground-window note. When the film button opens a menu,
 * the window then in front is noted, so the later menu choice targets that window rather than the
 * pill that the popup brought forward. Tables check the pure helpers: the note's validity window,
 * taking the note, and the film decision. The fixture wires fake menus and a fake screen,
 * registers every command plus the pill and video states, and inserts scenes straight into the
 * database.
 */
#include "compagnons/menus_pastille.hpp"

#include <gtest/gtest.h>

#include "application/commandes/enregistrement.hpp"
#include "application/menu/services_menu.hpp"
#include "application/menu/traiter_menu.hpp"
#include "compagnons/pastille.hpp"
#include "faux/application_test.hpp"
#include "faux/ecran_faux.hpp"
#include "faux/menus_faux.hpp"

using namespace pixomare;
using namespace std::chrono_literals;
using Montre = std::chrono::steady_clock;

namespace {

// Flattens a menu into "id=libelle" strings, with "---" for separators, so order and labels
// compare in one check.
std::vector<std::string> ids(const std::vector<ElementMenu>& menu) {
    std::vector<std::string> v;
    for (const auto& e : menu) v.push_back(e.genre == ElementMenu::Genre::separateur ? "---" : e.id + "=" + e.libelle);
    return v;
}

struct MenusPastille : ::testing::Test {
    test::ApplicationDeTest t;
    test::MenusFaux menus;
    test::EcranFaux ecran;
    MenusPastille() {
        t.app->definir_menus(menus);
        t.app->definir_ecran(ecran, ecran);
        enregistrer_toutes_les_commandes(t.app->commandes());
        t.app->etats().enregistrer<EtatPastille>();
        t.app->etats().enregistrer<EtatVideo>();
    }
    void pastille() { ASSERT_TRUE(construire_pastille(*t.app, {})); }
    // Inserts a scene row with a fixed maj timestamp; the default data names a target of genre
    // aTracer, and a caller may pass data that is not JSON.
    void scene(int64_t id, const std::string& nom, const std::string& donnees = R"({"cible":{"genre":"aTracer"}})") {
        auto base = t.app->etat<AppState>().base.verrouiller();
        auto r =
            (*base)->preparer("INSERT INTO scenes (id, nom, donnees, maj) VALUES (?1, ?2, ?3, '2026-12-17T10:00:00')");
        ASSERT_TRUE(r);
        r->lier(1, id);
        r->lier(2, nom);
        r->lier(3, donnees);
        ASSERT_TRUE(r->pas());
    }
};

}  // namespace

// A note is valid for ages from 0 up to 29.999 s and invalid from 30 s on; a negative age (a clock
// earlier than the note) still counts as valid.
TEST(NotePremierPlan, ValableMoinsDeTrenteSecondesEntieres) {
    const auto t0 = Montre::time_point{} + 1000s;
    struct Cas {
        Montre::duration age;
        bool valable;
    } cas[] = {{0s, true}, {10s, true}, {29s, true}, {29999ms, true}, {30s, false}, {31s, false}, {-5s, true}};
    for (const auto& c : cas)
        EXPECT_EQ(note_premier_plan_valable(t0, t0 + c.age), c.valable) << std::chrono::duration<double>(c.age).count();
}

// prendre_premier_plan returns the noted window while the note is valid and otherwise calls
// actuel; either way the note is cleared.
TEST(NotePremierPlan, PriseParToutChoixUneSeuleFois) {
    Verrou<PremierPlanMenu> note;
    const auto t0 = Montre::time_point{} + 1000s;
    auto actuel = [] { return uint64_t{77}; };
    EXPECT_EQ(prendre_premier_plan(note, t0, actuel), 77u) << "no note yet";
    **note.verrouiller() = {42, t0};
    EXPECT_EQ(prendre_premier_plan(note, t0 + 10s, actuel), 42u);
    EXPECT_EQ(prendre_premier_plan(note, t0 + 11s, actuel), 77u) << "the note is consumed";
    **note.verrouiller() = {42, t0};
    EXPECT_EQ(prendre_premier_plan(note, t0 + 30s, actuel), 77u) << "30 s old: the window in front now";
    EXPECT_FALSE((*note.verrouiller())->moment) << "an old note is consumed too";
}

// Only the case with scenes and no video in any phase opens the menu; an empty scene list, or a
// prepared or running video, goes straight to selection.
TEST(DecisionFilmer, TableDesCas) {
    struct Cas {
        bool vides;
        PhaseVideo phase;
        ActionFilmer attendu;
    } cas[] = {
        {true, PhaseVideo::aucun, ActionFilmer::selection},    {false, PhaseVideo::aucun, ActionFilmer::menu},
        {false, PhaseVideo::prepare, ActionFilmer::selection}, {false, PhaseVideo::lance, ActionFilmer::selection},
        {true, PhaseVideo::lance, ActionFilmer::selection},
    };
    for (const auto& c : cas) EXPECT_EQ(decider_filmer(c.vides, c.phase), c.attendu) << c.vides << int(c.phase);
}

// Fails until the pill exists, then lists the delays 3, 5 and 10 s in that order.
TEST_F(MenusPastille, MenuDuDiffereDansLOrdre) {
    auto r = t.appeler("pastille_menu_differe");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "La pastille est introuvable.");
    pastille();
    ASSERT_TRUE(t.appeler("pastille_menu_differe"));
    EXPECT_EQ(ids(menus.dernier_popup),
              (std::vector<std::string>{"differe-3=3 secondes", "differe-5=5 secondes", "differe-10=10 secondes"}));
    EXPECT_FALSE((*t.app->etat<EtatPastille>().premier_plan.verrouiller())->moment) << "the delay menu notes nothing";
}

// A missing, null or empty noms, or an array of strings, gets the fixed "Réservé au parcours."
// answer; the other malformed shapes fail with an error that names noms.
TEST_F(MenusPastille, MenuFilmerLuRefuseToutesLesEntrees) {
    for (const Json& args :
         {Json::object(), Json{{"noms", nullptr}}, Json{{"noms", Json::array()}}, Json{{"noms", {"a", "b"}}}})
        EXPECT_EQ(t.appeler("pastille_menu_filmer_lu", args).error(), "Réservé au parcours.") << args.dump();
    for (const Json& args : {Json{{"noms", "a"}}, Json{{"noms", {1, 2}}}, Json{{"noms", {{"a", 1}}}}}) {
        auto r = t.appeler("pastille_menu_filmer_lu", args);
        ASSERT_FALSE(r);
        EXPECT_NE(r.error(), "Réservé au parcours.") << args.dump();
        EXPECT_NE(r.error().find("noms"), std::string::npos) << r.error();
    }
}

TEST_F(MenusPastille, FilmerSansSceneNOuvrePasDeMenu) {
    pastille();
    // A scene whose data is not JSON does not count, so the button opens no menu.
    scene(1, "Illisible", "pas du json");
    // The overlay's opener answers for the button, whatever it says here.
    (void)t.appeler("pastille_filmer");
    EXPECT_TRUE(menus.dernier_popup.empty()) << "no menu shown";
}

// Noting the foreground window happens when the menu opens: the selection entry comes first, then
// a separator, then the scenes (id 3 before id 7).
TEST_F(MenusPastille, FilmerAvecScenesNoteLaFenetreEtOuvreLeMenu) {
    pastille();
    scene(7, "Tutoriel");
    scene(3, "démo");
    ecran.premier_plan = 0x4200001;
    ASSERT_TRUE(t.appeler("pastille_filmer"));
    EXPECT_EQ(ids(menus.dernier_popup),
              (std::vector<std::string>{"video=Une zone ou une fenêtre…", "---", "scene-3=démo", "scene-7=Tutoriel"}));
    // The popup brings the pill forward; the choice still names the window noted.
    ecran.premier_plan = 0x999;
    // The first choice takes the noted window and consumes the note; the next one falls back to
    // the current foreground window.
    EXPECT_EQ(fenetre_cible_menu(*t.app), 0x4200001u);
    EXPECT_EQ(fenetre_cible_menu(*t.app), 0x999u) << "any later choice takes the window in front";
}

TEST_F(MenusPastille, UnChoixDuMenuDeNotificationConsommeLaNote) {
    pastille();
    scene(7, "Tutoriel");
    ecran.premier_plan = 5;
    ASSERT_TRUE(t.appeler("pastille_filmer"));
    ecran.premier_plan = 6;
    // A choice from the notification menu also consumes the note, so the later lookup returns the
    // current window, 6.
    traiter_menu(*t.app, "galerie");
    EXPECT_FALSE((*t.app->etat<EtatPastille>().premier_plan.verrouiller())->moment);
    EXPECT_EQ(fenetre_cible_menu(*t.app), 6u);
}
