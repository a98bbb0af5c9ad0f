/*
 * Tests the capture state operations (stopping the scroll, forgetting the selection, emitting mode
 * changes) against a test application. The fixture registers an EtatCaptures in the application's
 * states, so the free functions called with *t.app act on the same object the test inspects.
 * `ouvrir` fills the selection and the opening timestamp as an opened overlay would.
 * `modes_envoyes` reads back the mode events sent so far. `empoisonner` leaves a lock poisoned, so
 * each test can check how an operation behaves on it.
 */
#include "captures/operations_etat.hpp"

#include <gtest/gtest.h>

#include "faux/application_test.hpp"

using namespace pixomare;
using namespace pixomare::test;

namespace {

struct OperationsEtat : ::testing::Test {
    ApplicationDeTest t;
    EtatCaptures& etat = t.app->etats().enregistrer<EtatCaptures>();

    void ouvrir(ModeSelection mode) {
        SelectionEnCours s;
        s.mode = mode;
        // The guard value 42 is what verrouiller_etat_captures reads back in OubliDeLaSelection,
        // which shows the selection is present.
        s.garde = 42;
        **etat.selection.verrouiller() = std::move(s);
        **etat.derniere_ouverture.verrouiller() = std::chrono::steady_clock::now();
    }
    std::vector<std::string> modes_envoyes() {
        std::vector<std::string> r;
        for (const auto& e : t.evenements.emis())
            if (e.nom == "captures://mode") {
                // Every mode event must target the selection overlay window, whatever mode it
                // carries.
                EXPECT_EQ(e.cible, "capture-selection");
                r.push_back(e.charge.get<std::string>());
            }
        return r;
    }
    // Dereferences the optional selection, so it is only valid after ouvrir has filled it.
    ModeSelection mode() { return (**etat.selection.verrouiller())->mode; }
};

template <class T>
void empoisonner(Verrou<T>& v) {
    // The exception leaves the scope while the guard from verrouiller is still alive, which is
    // what poisons the lock for later callers.
    try {
        auto g = v.verrouiller();
        throw std::runtime_error("panne");
    } catch (const std::runtime_error&) {
    }
}

}  // namespace

TEST_F(OperationsEtat, ArretDuDefilement) {
    arreter_defilement(*t.app);  // none running: nothing
    EXPECT_FALSE(**etat.defilement.verrouiller());
    auto drapeau = std::make_shared<std::atomic<bool>>(false);
    **etat.defilement.verrouiller() = drapeau;
    // Calling twice shows stopping is repeatable: the flag stays true and the second call does
    // nothing more.
    arreter_defilement(*t.app);
    arreter_defilement(*t.app);
    EXPECT_TRUE(drapeau->load());
    EXPECT_EQ(**etat.defilement.verrouiller(), drapeau);  // left in place for the loop
    // After the scroll lock is poisoned, the call must still return without throwing.
    empoisonner(etat.defilement);
    arreter_defilement(*t.app);
}

TEST_F(OperationsEtat, OubliDeLaSelection) {
    oublier_selection(*t.app);  // nothing to forget
    ouvrir(ModeSelection::image);
    EXPECT_EQ(*verrouiller_etat_captures(*t.app), 42);
    oublier_selection(*t.app);
    // A second forget on an already empty selection must be a no-op.
    oublier_selection(*t.app);
    EXPECT_FALSE(**etat.selection.verrouiller());
    EXPECT_FALSE(**etat.derniere_ouverture.verrouiller());
    EXPECT_EQ(*verrouiller_etat_captures(*t.app), std::nullopt);

    // A poisoned selection still lets the opening mark go.
    ouvrir(ModeSelection::image);
    // The selection is poisoned while the opening mark is still set, so oublier_selection must
    // clear the mark without the selection lock.
    empoisonner(etat.selection);
    oublier_selection(*t.app);
    EXPECT_FALSE(**etat.derniere_ouverture.verrouiller());
    EXPECT_EQ(verrouiller_etat_captures(*t.app).error(), "L'état des captures est incohérent.");
}

TEST_F(OperationsEtat, ChangementDeMode) {
    emettre_mode(*t.app, ModeSelection::texte);  // no overlay: nothing
    EXPECT_TRUE(modes_envoyes().empty());

    ouvrir(ModeSelection::image);
    emettre_mode(*t.app, ModeSelection::image);  // already in it
    EXPECT_TRUE(modes_envoyes().empty());
    emettre_mode(*t.app, ModeSelection::texte);
    emettre_mode(*t.app, ModeSelection::video);
    EXPECT_EQ(modes_envoyes(), (std::vector<std::string>{"texte", "video"}));
    EXPECT_EQ(mode(), ModeSelection::video);

    // Once a zone is taken, the mode stays.
    (**etat.selection.verrouiller())->image = std::make_shared<const ImageRgba>();
    emettre_mode(*t.app, ModeSelection::image);
    // Still two events: the refused switch sent nothing.
    EXPECT_EQ(modes_envoyes().size(), 2u);
    EXPECT_EQ(mode(), ModeSelection::video);
}

namespace {

// Wraps the test event sink and runs the `avant` hook before forwarding each targeted event, so a
// test can start another emettre_mode while an event is being sent.
class EvenementsInterceptes final : public Evenements {
public:
    explicit EvenementsInterceptes(Evenements& suite) : m_suite(suite) {}
    void emettre(std::string_view nom, const JsonOrdonne& charge) override { m_suite.emettre(nom, charge); }
    void emettre_vers(std::string_view label, std::string_view nom, const JsonOrdonne& charge) override {
        if (avant) avant(charge);
        m_suite.emettre_vers(label, nom, charge);
    }
    std::function<void(const JsonOrdonne&)> avant;

private:
    Evenements& m_suite;
};

}  // namespace

TEST_F(OperationsEtat, UnChangementDoubleNeLaissePasLAncienMode) {
    // A second switch lands while the first one's event is on its way: the
    // page must end on the mode the state holds.
    EvenementsInterceptes interceptes(t.evenements);
    t.app->definir_evenements(interceptes);
    bool fait = false;
    interceptes.avant = [&](const JsonOrdonne& charge) {
        // The `fait` flag limits the nested switch to one, otherwise the video event would not
        // re-enter but a later texte would recurse.
        if (charge == "texte" && !fait) {
            fait = true;
            emettre_mode(*t.app, ModeSelection::video);
        }
    };
    ouvrir(ModeSelection::image);
    emettre_mode(*t.app, ModeSelection::texte);
    // Trace: switching to texte stores texte, then before "texte" goes out the hook switches to
    // video, which sends "video"; "texte" is then sent, and a final "video" follows so the page
    // ends on the mode the state holds.
    EXPECT_EQ(modes_envoyes(), (std::vector<std::string>{"video", "texte", "video"}));
    EXPECT_EQ(mode(), ModeSelection::video);
}
