#include "captures/differe.hpp"

#include <gtest/gtest.h>

#include <condition_variable>

#include "application/menu/etat_menu.hpp"
#include "application/menu/menu_notification.hpp"
#include "faux/menus_faux.hpp"
#include "captures/commandes_ecran.hpp"
#include "captures/etat_captures.hpp"
#include "faux/application_test.hpp"
#include "faux/ecran_faux.hpp"
#include "outils/processus.hpp"

using namespace pixomare;
using namespace pixomare::test;
using std::chrono::milliseconds;

namespace {

// Virtual time: every wait of the countdown blocks until the test moves
// the clock past its end. Each move is a generation that every sleeper
// looks at before it may be called calm.
class HorlogeFausse {
public:
    // Computes its end from virtual time and counts itself as sleeping. Each time it wakes under a
    // new generation, it lowers m_non_vus once, so calme can tell when every sleeper has
    // re-checked. It returns once the clock is closed or virtual time reaches the end.
    void attendre(milliseconds duree) {
        std::unique_lock l(m_m);
        const auto fin = m_maintenant + duree;
        // Starting from the current generation means a sleeper that arrives after a move does not
        // lower the unseen count that move set.
        uint64_t vue = m_generation;
        ++m_en_attente;
        m_cv.notify_all();
        m_cv.wait(l, [&] {
            if (vue != m_generation) {
                vue = m_generation;
                --m_non_vus;
                m_cv.notify_all();
            }
            return m_fermee || m_maintenant >= fin;
        });
        --m_en_attente;
        m_cv.notify_all();
    }
    // Setting m_non_vus to the number of current sleepers keeps calme false until each of them has
    // woken and looked at the new time.
    void avancer(milliseconds duree) {
        std::lock_guard g(m_m);
        m_maintenant += duree;
        ++m_generation;
        m_non_vus = m_en_attente;
        m_cv.notify_all();
    }
    // Every wait, now or later, returns at once.
    void fermer() {
        std::lock_guard g(m_m);
        m_fermee = true;
        m_cv.notify_all();
    }
    // Called once per countdown that ends, through the second HorlogeDiffere callback.
    void finir() {
        std::lock_guard g(m_m);
        ++m_finis;
    }
    int en_attente() {
        std::lock_guard g(m_m);
        return m_en_attente;
    }
    // Each of the `lances` countdowns sleeps, having seen the latest time,
    // or has ended.
    bool calme(uint64_t lances) {
        std::lock_guard g(m_m);
        // Example: one countdown sleeping 1000 ms, then a move of 999. It wakes, lowers the unseen
        // count to 0 and sleeps on, giving 1 + 0 == 1, so the clock is calm. After a move of 1000,
        // it returns and the sleeping count drops to 0, so the clock stays not calm until it
        // sleeps again or ends.
        return m_non_vus == 0 && static_cast<uint64_t>(m_en_attente) + m_finis == lances;
    }

private:
    std::mutex m_m;
    std::condition_variable m_cv;
    milliseconds m_maintenant{0};
    uint64_t m_generation = 0;
    int m_en_attente = 0;
    int m_non_vus = 0;
    uint64_t m_finis = 0;
    bool m_fermee = false;
};

struct Differe : ::testing::Test {
    // Declared before the application, so they outlive its worker threads.
    HorlogeFausse horloge;
    EcranFaux ecran;
    MenusFaux menus;
    ApplicationDeTest t;

    Differe() {
        t.app->definir_ecran(ecran, ecran);
        enregistrer_commandes_ecran(t.app->commandes());
        t.avec_captures(t.dossier / "Captures");
        // Every countdown sleep now waits on the fake clock, and each countdown's end is counted
        // by finir.
        t.app->etats().enregistrer<HorlogeDiffere>(
            HorlogeDiffere{[this](milliseconds d) { horloge.attendre(d); }, [this] { horloge.finir(); }});
        menus.menu = construire_menu_notification(false, {});
        // A known tooltip lets the tests see it change during the countdown and come back
        // afterwards.
        menus.icone.infobulle = "Pixomare 0.24.0";
        t.app->definir_menus(menus);
        t.app->etats().enregistrer<EtatMenu>();
    }

    // A countdown still running ends at its next check; the application's
    // pools are joined before the clock goes.
    ~Differe() override {
        // Cancelling first makes any countdown that wakes on the close give up. Closing then
        // releases every sleeper, so no thread stays blocked.
        annuler_capture_differee(*t.app);
        horloge.fermer();
    }

    // The cancel item and the tooltip once the main thread has caught up.
    std::pair<bool, std::string> menu() {
        t.boucle.pomper();
        return {MenusFaux::trouver(menus.menu, "differe-annuler")->actif, menus.icone.infobulle};
    }

    // The payloads of `captures://differe` so far, as text ("null" for null).
    std::vector<std::string> comptes() {
        std::vector<std::string> r;
        for (const auto& e : t.evenements.emis())
            if (e.nom == "captures://differe") r.push_back(e.charge.dump());
        return r;
    }
    // Pumps the main loop until pred holds.
    template <class P>
    bool attendre(P pred) {
        return attendre_que([&] {
            t.boucle.pomper();
            return pred();
        });
    }
    // Requiring both the payloads and the number of sleepers makes sure the countdown has blocked
    // again before the test moves the clock.
    bool attendre_comptes(const std::vector<std::string>& attendus, int en_attente) {
        return attendre([&] { return comptes() == attendus && horloge.en_attente() == en_attente; });
    }
    // Whatever the countdowns would send after the clock's last move is sent.
    bool au_repos() {
        // compteur is used as the number of countdowns launched so far; it stays 0 when every
        // request is refused.
        const auto lances = t.app->etat<EtatCaptures>().differee.verrouiller().value()->compteur;
        return attendre([&] { return horloge.calme(lances); });
    }
};

}  // namespace

TEST_F(Differe, TroisSecondesPuisLaCapture) {
    ASSERT_EQ(json_de(t.appeler("captures_differer", {{"secondes", 3}})), nullptr);
    // "3" is sent at once, before any time passes.
    ASSERT_TRUE(attendre_comptes({"3"}, 1)) << testing::PrintToString(comptes());
    EXPECT_EQ(menu(), (std::pair<bool, std::string>{true, "Pixomare : capture dans 3 s"}));
    EXPECT_TRUE(ecran.copies_faites().empty());
    horloge.avancer(milliseconds(999));
    // After 999 ms nothing new may be sent; calm proves the sleeper saw that move and stayed
    // asleep.
    ASSERT_TRUE(au_repos());
    EXPECT_EQ(comptes(), (std::vector<std::string>{"3"}));
    // At exactly 1000 ms the next second, "2", is sent.
    horloge.avancer(milliseconds(1));
    ASSERT_TRUE(attendre_comptes({"3", "2"}, 1));
    horloge.avancer(milliseconds(1000));
    ASSERT_TRUE(attendre_comptes({"3", "2", "1"}, 1));
    EXPECT_EQ(menu(), (std::pair<bool, std::string>{true, "Pixomare : capture dans 1 s"}));
    EXPECT_TRUE(ecran.copies_faites().empty());
    horloge.avancer(milliseconds(1000));
    ASSERT_TRUE(attendre([&] { return t.evenements.compter("captures://changee") == 1; }));
    EXPECT_EQ(ecran.copies_faites().size(), 1u);
    EXPECT_EQ(comptes(), (std::vector<std::string>{"3", "2", "1", "null"}));
    // The null leaves before the monitor is copied and the capture announced.
    const auto emis = t.evenements.emis();
    // Index of the first matching event, or the list size when none matches, so a missing event
    // ranks last.
    const auto rang = [&](const char* nom, const char* charge) {
        return std::find_if(emis.begin(), emis.end(),
                            [&](const auto& e) { return e.nom == nom && e.charge.dump() == charge; }) -
               emis.begin();
    };
    EXPECT_LT(rang("captures://differe", "null"), rang("captures://changee", "null"));
    // The finished capture is copied to the clipboard once.
    EXPECT_EQ(t.presse_papiers.copies(), 1);
    EXPECT_EQ(menu(), (std::pair<bool, std::string>{false, "Pixomare 0.24.0"}));
    // A new delayed capture may start once this one is over.
    EXPECT_TRUE(t.appeler("captures_differer", {{"secondes", 5}}));
}

// The cancel at 1.5 s sends null itself. The countdown still sleeps until its second ends.
TEST_F(Differe, AnnuleeAUneSecondeEtDemie) {
    ASSERT_TRUE(t.appeler("captures_differer", {{"secondes", 5}}));
    ASSERT_TRUE(attendre_comptes({"5"}, 1));
    horloge.avancer(milliseconds(1000));
    ASSERT_TRUE(attendre_comptes({"5", "4"}, 1));
    horloge.avancer(milliseconds(500));
    ASSERT_EQ(json_de(t.appeler("captures_differe_annuler")), nullptr);
    EXPECT_EQ(comptes(), (std::vector<std::string>{"5", "4", "null"}));
    // Moving far past every end wakes the cancelled countdown, which ends without a count or a
    // capture.
    horloge.avancer(milliseconds(10000));
    ASSERT_TRUE(attendre([&] { return horloge.en_attente() == 0; }));
    ASSERT_TRUE(au_repos());
    EXPECT_EQ(comptes(), (std::vector<std::string>{"5", "4", "null"}));
    EXPECT_TRUE(ecran.copies_faites().empty());
    EXPECT_EQ(menu(), (std::pair<bool, std::string>{false, "Pixomare 0.24.0"}));
}

// Timeline: the old countdown's first second ends at 1000 ms, while the new one started at 500 ms.
// The new one sends "2" at 1500, "1" at 2500, then null and the capture at 3500.
TEST_F(Differe, AnnuleePuisRelanceeDansLaMemeSeconde) {
    ASSERT_TRUE(t.appeler("captures_differer", {{"secondes", 3}}));
    ASSERT_TRUE(attendre_comptes({"3"}, 1));
    horloge.avancer(milliseconds(500));
    ASSERT_TRUE(t.appeler("captures_differe_annuler"));
    ASSERT_TRUE(t.appeler("captures_differer", {{"secondes", 3}}));
    // The old countdown still sleeps beside the new one.
    ASSERT_TRUE(attendre_comptes({"3", "null", "3"}, 2));
    horloge.avancer(milliseconds(500));  // the old one wakes and gives up
    ASSERT_TRUE(attendre_comptes({"3", "null", "3"}, 1));
    horloge.avancer(milliseconds(500));
    ASSERT_TRUE(attendre_comptes({"3", "null", "3", "2"}, 1));
    horloge.avancer(milliseconds(1000));
    ASSERT_TRUE(attendre_comptes({"3", "null", "3", "2", "1"}, 1));
    horloge.avancer(milliseconds(1000));
    ASSERT_TRUE(attendre([&] { return t.evenements.compter("captures://changee") == 1; }));
    ASSERT_TRUE(au_repos());
    // Two countdowns ran, yet only one capture was taken.
    EXPECT_EQ(comptes(), (std::vector<std::string>{"3", "null", "3", "2", "1", "null"}));
    EXPECT_EQ(ecran.copies_faites().size(), 1u);
    EXPECT_EQ(t.evenements.compter("captures://changee"), 1u);
}

// Only 3, 5 and 10 are accepted. Negative, fractional, textual, over-32-bit and missing arguments
// are refused as well.
TEST_F(Differe, DelaisEtDemandesRefuses) {
    for (uint32_t s : {0u, 4u, 11u}) {
        auto r = t.appeler("captures_differer", {{"secondes", s}});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "Délai de " + std::to_string(s) + " s refusé : 3, 5 ou 10 s seulement.");
    }
    for (const Json& mauvais : {Json(-3), Json(3.5), Json("3"), Json(4294967296ull)})
        EXPECT_FALSE(t.appeler("captures_differer", {{"secondes", mauvais}}));
    EXPECT_FALSE(t.appeler("captures_differer"));
    EXPECT_TRUE(comptes().empty());
    // Refused requests launch no countdown.
    EXPECT_EQ(t.app->etat<EtatCaptures>().differee.verrouiller().value()->compteur, 0u);

    // Nothing counting: a cancel answers null and sends nothing.
    EXPECT_EQ(json_de(t.appeler("captures_differe_annuler")), nullptr);
    EXPECT_TRUE(comptes().empty());

    ASSERT_TRUE(t.appeler("captures_differer", {{"secondes", 10}}));
    // A second start while one runs is refused.
    auto r = t.appeler("captures_differer", {{"secondes", 3}});
    EXPECT_EQ(r.error(), "Une capture différée est déjà en cours.");
    testing::internal::CaptureStderr();
    differer_depuis_menu(*t.app, 5);
    // 7 is reported as a bad delay although a countdown is running, so the delay is checked before
    // the running countdown.
    differer_depuis_menu(*t.app, 7);
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "capture : Une capture différée est déjà en cours.\ncapture : Délai de 7 s refusé : 3, 5 ou 10 s seulement.\n");
    std::vector<std::string> erreurs;
    for (const auto& e : t.evenements.emis())
        if (e.nom == "captures://erreur") erreurs.push_back(e.charge.get<std::string>());
    EXPECT_EQ(erreurs, (std::vector<std::string>{"Une capture différée est déjà en cours.",
                                                 "Délai de 7 s refusé : 3, 5 ou 10 s seulement."}));
    // The running 10 s countdown is cancelled and its second is moved past, so it wakes and ends.
    annuler_capture_differee(*t.app);
    horloge.avancer(milliseconds(1000));
}

// With the poisoned lock, starting fails with the message, while cancelling still answers null and
// sends nothing.
TEST_F(Differe, EtatEmpoisonne) {
    try {
        auto g = t.app->etat<EtatCaptures>().differee.verrouiller();
        throw std::runtime_error("panne");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(t.appeler("captures_differer", {{"secondes", 3}}).error(), "L'état des captures est incohérent.");
    EXPECT_EQ(json_de(t.appeler("captures_differe_annuler")), nullptr);
    EXPECT_TRUE(comptes().empty());
}

namespace {

// Lets a test act at the exact moment an event leaves, before it arrives.
class EvenementsInterceptes final : public Evenements {
public:
    explicit EvenementsInterceptes(Evenements& suite) : m_suite(suite) {}
    // avant runs before forwarding, so whatever it does is recorded before the event itself. When
    // it is empty, events pass straight through.
    void emettre(std::string_view nom, const JsonOrdonne& charge) override {
        if (avant) avant(nom, charge);
        m_suite.emettre(nom, charge);
    }
    // Events aimed at one label go through without interception.
    void emettre_vers(std::string_view label, std::string_view nom, const JsonOrdonne& charge) override {
        m_suite.emettre_vers(label, nom, charge);
    }
    std::function<void(std::string_view, const JsonOrdonne&)> avant;

private:
    Evenements& m_suite;
};

}  // namespace

TEST_F(Differe, AnnulationQuiCroiseUnPasNeLaissePasDeCompte) {
    // The cancel lands after the step checked its generation and before its
    // number reaches the pages: the number arrives after the cancel's null.
    EvenementsInterceptes interceptes(t.evenements);
    t.app->definir_evenements(interceptes);
    bool annule = false;
    interceptes.avant = [&](std::string_view nom, const JsonOrdonne& charge) {
        // Only the first "4" triggers the cancel, so the cancel's own events are not intercepted
        // again.
        if (nom == "captures://differe" && charge == 4 && !annule) {
            annule = true;
            annuler_capture_differee(*t.app);
        }
    };
    ASSERT_TRUE(t.appeler("captures_differer", {{"secondes", 5}}));
    ASSERT_TRUE(attendre_comptes({"5"}, 1));
    horloge.avancer(milliseconds(1000));
    ASSERT_TRUE(attendre([&] { return comptes().size() >= 4; }));
    ASSERT_TRUE(au_repos());
    // The cancel's null is recorded before the stray 4, and a further null follows it, so the
    // pages end on null rather than on a count.
    EXPECT_EQ(comptes(), (std::vector<std::string>{"5", "null", "4", "null"}));
    EXPECT_EQ(menu(), (std::pair<bool, std::string>{false, "Pixomare 0.24.0"}));
    // One more second lets the cancelled countdown wake and end with no event or capture.
    horloge.avancer(milliseconds(1000));
    ASSERT_TRUE(attendre([&] { return horloge.en_attente() == 0; }));
    ASSERT_TRUE(au_repos());
    EXPECT_EQ(comptes().size(), 4u);
    EXPECT_TRUE(ecran.copies_faites().empty());
}
