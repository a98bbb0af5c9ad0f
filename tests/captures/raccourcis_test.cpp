#include "captures/raccourcis.hpp"

#include <gtest/gtest.h>

#include "application/commandes/enregistrement.hpp"
#include "captures/texte.hpp"
#include "faux/application_test.hpp"
#include "faux/raccourcis_faux.hpp"

using namespace pixomare;
using namespace std::chrono_literals;

namespace {

constexpr uint32_t CTRL_ALT = MODIF_CTRL | MODIF_ALT;

// The slot code over the fake shortcut service, a real settings database,
// and what each slot started.
struct Raccourcis {
    // The fake records what is grabbed. Its touches_tenues and boutons_tenus give the held
    // triggers as strings, and its prises, refuser_boutons and erreur_touche make grabs fail.
    test::RaccourcisFaux faux;
    test::ApplicationDeTest t;
    // Guards lancees, because the launch callback can run away from the test thread; the tests
    // poll for it with attendre_que.
    std::mutex m;
    std::vector<ModeSelection> lancees;

    // dev is passed on to ApplicationDeTest. With true, the instance uses the development
    // defaults, as InstanceDeDeveloppementASesPropresDefauts checks.
    explicit Raccourcis(bool dev = false) : t(true, dev) {
        // The fake service must be installed before preparer_raccourcis and demarrer, so that
        // every grab goes to it.
        t.app->definir_raccourcis_globaux(faux);
        t.avec_captures(t.dossier / "captures");
        t.app->etats().enregistrer<CanalLectureTexte>();
        // The callback receives the mode of the slot that fired. It appends that mode under the
        // lock instead of starting a capture.
        preparer_raccourcis(*t.app, [this](ModeSelection mode) {
            std::lock_guard g(m);
            lancees.push_back(mode);
        });
        enregistrer_toutes_les_commandes(t.app->commandes());
    }

    // ASSERT_TRUE inside a void helper ends the current test if the setting cannot be written.
    void stocker(const char* cle, const std::string& valeur) { ASSERT_TRUE(ecrire_reglage(*t.app, cle, valeur)); }
    // An absent optional reads as "?". So where a test expects "", lire_reglage answered an empty
    // string, which these tests treat as "never stored".
    std::string reglage(const char* cle) { return lire_reglage(*t.app, cle).value_or("?"); }
    void demarrer() { enregistrer_raccourcis_demarrage(*t.app); }

    // The optional is dereferenced without a check, so this relies on the status read succeeding.
    JsonOrdonne etats() { return *etat_raccourcis(*t.app); }
    // On failure, the error goes into erreur when one is given and null JSON is returned. A test
    // that indexes the result of a refused call therefore compares against null.
    JsonOrdonne appeler(const std::string& nom, Json args, std::string* erreur = nullptr) {
        auto r = t.appeler(nom, std::move(args));
        if (!r) {
            if (erreur) *erreur = r.error();
            return nullptr;
        }
        return test::json_de(r);
    }
    std::string refus(const std::string& nom, Json args) {
        // If the call is accepted, "(accepté)" is left in place, so a test that expects a refusal
        // message fails and shows this text.
        std::string e = "(accepté)";
        appeler(nom, std::move(args), &e);
        return e;
    }
    size_t nombre_lancees() {
        std::lock_guard g(m);
        return lancees.size();
    }
};

// Builds the argument object of captures_regler_raccourci. The combination is passed as typed,
// because the command normalises its case and spacing itself.
Json regler(const char* nom_case, const char* type, const char* combinaison) {
    return {{"case", nom_case}, {"type", type}, {"combinaison", combinaison}};
}

}  // namespace

// Five keyboard defaults and one mouse default are grabbed, and every slot reports "enregistre"
// with a null motif.
TEST(Raccourcis, DemarrageSansReglagesPrendLesDefauts) {
    Raccourcis r;
    r.demarrer();
    // touches_tenues is a set, so the order of grabs does not matter. boutons_tenus is a vector,
    // so it also pins the count.
    EXPECT_EQ(r.faux.touches_tenues(), (std::set<std::string>{"3:KeyS", "3:KeyR", "3:KeyT", "3:KeyF", "3:KeyP"}));
    EXPECT_EQ(r.faux.boutons_tenus(), std::vector<std::string>{"2:5"});
    const auto e = r.etats();
    EXPECT_EQ(
        e.dump(),
        R"({"principal":{"type":"clavier","combinaison":"Ctrl+Alt+S","defautType":"clavier","defaut":"Ctrl+Alt+S","etat":"enregistre","motif":null},)"
        R"("secondaire":{"type":"souris","combinaison":"Alt+Bouton5","defautType":"souris","defaut":"Alt+Bouton5","etat":"enregistre","motif":null},)"
        R"("derniere":{"type":"clavier","combinaison":"Ctrl+Alt+R","defautType":"clavier","defaut":"Ctrl+Alt+R","etat":"enregistre","motif":null},)"
        R"("texte":{"type":"clavier","combinaison":"Ctrl+Alt+T","defautType":"clavier","defaut":"Ctrl+Alt+T","etat":"enregistre","motif":null},)"
        R"("video":{"type":"clavier","combinaison":"Ctrl+Alt+F","defautType":"clavier","defaut":"Ctrl+Alt+F","etat":"enregistre","motif":null},)"
        R"("ecran":{"type":"clavier","combinaison":"Ctrl+Alt+P","defautType":"clavier","defaut":"Ctrl+Alt+P","etat":"enregistre","motif":null}})");
    // Nothing is written: a default is not stored.
    EXPECT_EQ(r.reglage("captures_declencheur"), "");
}

// In the development instance only principal has a default, Ctrl+Alt+Shift+S, and no mouse button
// is grabbed. The other slots are "aucun" yet still report "enregistre", so an empty slot counts
// as registered.
TEST(Raccourcis, InstanceDeDeveloppementASesPropresDefauts) {
    Raccourcis r(true);
    r.demarrer();
    EXPECT_EQ(r.faux.touches_tenues(), std::set<std::string>{"7:KeyS"});
    EXPECT_TRUE(r.faux.boutons_tenus().empty());
    const auto e = r.etats();
    EXPECT_EQ(e["principal"]["combinaison"], "Ctrl+Alt+Shift+S");
    for (const char* c : {"secondaire", "derniere", "texte", "video", "ecran"}) {
        EXPECT_EQ(e[c]["type"], "aucun") << c;
        EXPECT_EQ(e[c]["defautType"], "aucun") << c;
        EXPECT_EQ(e[c]["defaut"], "") << c;
        EXPECT_EQ(e[c]["etat"], "enregistre") << c;
    }
}

// Each stored value shows one startup rule. Ctrl+S has too few modifiers, so it falls back to the
// default. A stored "aucun" is kept. derniere repeats principal's Ctrl+Alt+S, so it is cleared.
// "Clavier" is not the exact type "clavier". The mouse combination is normalised. Text that is not
// JSON falls back to the default.
TEST(Raccourcis, DemarrageRemplaceLesReglagesInvalidesEtLesDoublons) {
    Raccourcis r;
    r.stocker("captures_declencheur", R"({"type":"clavier","combinaison":"Ctrl+S"})");
    r.stocker("captures_declencheur_secondaire", R"({"type":"aucun"})");
    r.stocker("captures_declencheur_derniere", R"({"type":"clavier","combinaison":"Ctrl+Alt+S"})");
    r.stocker("captures_declencheur_texte", R"({"type":"Clavier","combinaison":"Ctrl+Alt+Y"})");
    r.stocker("captures_declencheur_video", R"({"type":"souris","combinaison":"ctrl + molette"})");
    r.stocker("captures_declencheur_ecran", "{pas du json");
    r.demarrer();
    const auto e = r.etats();
    EXPECT_EQ(e["principal"]["combinaison"], "Ctrl+Alt+S") << "refused: the default";
    EXPECT_EQ(e["secondaire"]["type"], "aucun") << "a stored aucun holds for a slot other than principal";
    // principal has already fallen back to Ctrl+Alt+S, so derniere's stored Ctrl+Alt+S clashes
    // with a lower slot and becomes "aucun" instead of taking its own default.
    EXPECT_EQ(e["derniere"]["type"], "aucun") << "the same combination as a lower slot";
    EXPECT_EQ(e["texte"]["combinaison"], "Ctrl+Alt+T") << "the type is exact, lower case";
    EXPECT_EQ(e["video"]["combinaison"], "Ctrl+Molette") << "read back in stored form";
    EXPECT_EQ(e["ecran"]["combinaison"], "Ctrl+Alt+P");
    // secondaire is "aucun", so the only grabbed button is video's Ctrl+Molette.
    EXPECT_EQ(r.faux.boutons_tenus(), std::vector<std::string>{"1:3"});
    // The settings keep their text.
    EXPECT_EQ(r.reglage("captures_declencheur"), R"({"type":"clavier","combinaison":"Ctrl+S"})");
}

// A taken key and a refused mouse hook each leave their slot "indisponible", with a motif that
// names the combination or the hook.
TEST(Raccourcis, CombinaisonPriseAuDemarrageDonneSonMotif) {
    Raccourcis r;
    r.faux.prises.insert("3:KeyS");
    r.faux.refuser_boutons = true;
    r.demarrer();
    const auto e = r.etats();
    EXPECT_EQ(e["principal"]["etat"], "indisponible");
    EXPECT_EQ(e["principal"]["motif"], "Le serveur X refuse Ctrl + Alt + S : cette combinaison est déjà prise.");
    EXPECT_EQ(e["secondaire"]["etat"], "indisponible");
    EXPECT_EQ(e["secondaire"]["motif"], "Le serveur X refuse le crochet de la souris : ce raccourci ne marche pas.");
    // Still refused while suspended: suspension does not change a mouse slot.
    r.appeler("captures_suspendre_raccourci", {{"suspendu", true}});
    EXPECT_EQ(r.etats()["secondaire"]["etat"], "indisponible");
    EXPECT_EQ(r.etats()["principal"]["etat"], "enregistre");
}

TEST(Raccourcis, ReglerStockeDiffuseEtRefuse) {
    Raccourcis r;
    r.demarrer();
    auto e = r.appeler("captures_regler_raccourci", regler("principal", "clavier", "ctrl+alt+shift+k"));
    EXPECT_EQ(e["principal"]["combinaison"], "Ctrl+Alt+Shift+K");
    EXPECT_EQ(r.reglage("captures_declencheur"), R"({"type":"clavier","combinaison":"Ctrl+Alt+Shift+K"})");
    EXPECT_TRUE(r.faux.touches_tenues().contains("7:KeyK"));
    EXPECT_FALSE(r.faux.touches_tenues().contains("3:KeyS"));
    EXPECT_EQ(r.t.evenements.compter("captures://raccourci"), 1u);

    r.appeler("captures_regler_raccourci", regler("secondaire", "souris", "alt + bouton4"));
    EXPECT_EQ(r.reglage("captures_declencheur_secondaire"), R"({"type":"souris","combinaison":"Alt+Bouton4"})");
    EXPECT_EQ(r.faux.boutons_tenus(), std::vector<std::string>{"2:4"});
    // With type "aucun", the combination text is ignored and the setting stores only the type.
    r.appeler("captures_regler_raccourci", regler("secondaire", "aucun", "ignoré"));
    EXPECT_EQ(r.reglage("captures_declencheur_secondaire"), R"({"type":"aucun"})");
    EXPECT_TRUE(r.faux.boutons_tenus().empty()) << "the last mouse trigger gone, no button stays grabbed";
    EXPECT_EQ(r.etats()["secondaire"]["combinaison"], "");

    // One case per refusal rule: principal cannot be removed, a clash with another slot names that
    // slot, there are too few modifiers, the slot is unknown, or the type does not match in case.
    const std::vector<std::pair<Json, std::string>> refus = {
        {regler("principal", "aucun", ""), "Le raccourci principal ne peut pas être retiré."},
        {regler("texte", "clavier", "Ctrl+Alt+R"),
         "Cette combinaison est déjà celle du raccourci de la dernière zone."},
        {regler("ecran", "clavier", "ctrl+alt+shift+k"), "Cette combinaison est déjà celle du raccourci principal."},
        {regler("derniere", "clavier", "Ctrl+S"),
         "Il faut au moins deux touches parmi Ctrl, Alt, Maj et Win, dont Ctrl, Alt ou Win, puis une touche : avec une "
         "seule, le raccourci prendrait une frappe courante à toutes les applications."},
        {regler("tertiaire", "clavier", "Ctrl+Alt+U"), "Case de raccourci inconnue : tertiaire"},
        {regler("texte", "Souris", "Alt+Bouton5"), "Type de raccourci inconnu : Souris"},
    };
    for (const auto& [args, message] : refus)
        EXPECT_EQ(r.refus("captures_regler_raccourci", args), message) << args.dump();
    // After all six refusals, texte keeps its default and no setting was written for it.
    EXPECT_EQ(r.etats()["texte"]["combinaison"], "Ctrl+Alt+T");
    EXPECT_EQ(r.reglage("captures_declencheur_texte"), "");
    // A keyboard combination never clashes with a mouse one; the same
    // combination again is accepted.
    r.appeler("captures_regler_raccourci", regler("secondaire", "souris", "Ctrl+Alt+Molette"));
    EXPECT_EQ(r.appeler("captures_regler_raccourci", regler("derniere", "clavier", "Ctrl+Alt+R"))["derniere"]["etat"],
              "enregistre");
}

// The service refuses the new key. The old grab is put back, nothing is stored, and the statuses
// are still broadcast once.
TEST(Raccourcis, EnregistrementRefuseRemetLAncien) {
    Raccourcis r;
    r.demarrer();
    r.faux.prises.insert("7:KeyS");
    const size_t avant = r.t.evenements.compter("captures://raccourci");
    EXPECT_EQ(r.refus("captures_regler_raccourci", regler("principal", "clavier", "Ctrl+Alt+Shift+S")),
              "Le serveur X refuse Ctrl + Alt + Maj + S : cette combinaison est déjà prise.");
    EXPECT_TRUE(r.faux.touches_tenues().contains("3:KeyS"));
    const auto e = r.etats();
    EXPECT_EQ(e["principal"]["combinaison"], "Ctrl+Alt+S");
    EXPECT_EQ(e["principal"]["etat"], "enregistre");
    EXPECT_EQ(r.reglage("captures_declencheur"), "");
    EXPECT_EQ(r.t.evenements.compter("captures://raccourci"), avant + 1) << "the statuses are broadcast";

    // The fake's error text is placed after the combination in the refusal message.
    r.faux.erreur_touche = "XGrabKey : BadValue";
    EXPECT_EQ(r.refus("captures_regler_raccourci", regler("video", "clavier", "Ctrl+Alt+V")),
              "Le serveur X refuse Ctrl + Alt + V : XGrabKey : BadValue");
}

// A trigger that aborts every insert into reglages makes the settings write fail after the grab.
// The new key is released, the old one is grabbed again, and no event is sent.
TEST(Raccourcis, EcritureEchoueeRemetLEnregistrement) {
    Raccourcis r;
    r.demarrer();
    {
        auto base = r.t.app->etat<AppState>().base.verrouiller();
        ASSERT_TRUE((*base)->executer(
            "CREATE TRIGGER refus BEFORE INSERT ON reglages BEGIN SELECT RAISE(ABORT, 'disque plein'); END"));
    }
    const size_t avant = r.t.evenements.compter("captures://raccourci");
    const std::string e = r.refus("captures_regler_raccourci", regler("principal", "clavier", "Ctrl+Alt+K"));
    EXPECT_TRUE(e.starts_with("Le raccourci n'a pas pu être enregistré, l'ancien est remis : ")) << e;
    EXPECT_EQ(r.faux.touches_tenues().count("3:KeyK"), 0u);
    EXPECT_TRUE(r.faux.touches_tenues().contains("3:KeyS"));
    EXPECT_EQ(r.etats()["principal"]["combinaison"], "Ctrl+Alt+S");
    EXPECT_EQ(r.t.evenements.compter("captures://raccourci"), avant) << "no event in this case";
}

// Suspension releases every key and button but keeps each status at "enregistre".
// captures_etat_raccourci then answers the same JSON as the suspend call.
TEST(Raccourcis, SuspensionRelacheToutEtUnReglageLaTermine) {
    Raccourcis r;
    r.demarrer();
    auto e = r.appeler("captures_suspendre_raccourci", {{"suspendu", true}});
    EXPECT_TRUE(r.faux.touches_tenues().empty());
    EXPECT_TRUE(r.faux.boutons_tenus().empty()) << "clicks pass through while suspended";
    for (const auto& [nom, etat] : e.items()) EXPECT_EQ(etat["etat"], "enregistre") << nom;
    EXPECT_EQ(r.appeler("captures_etat_raccourci", Json::object()), e);

    // A wrong slot leaves the suspension; a refused change ends it.
    r.refus("captures_regler_raccourci", regler("autre", "clavier", "Ctrl+Alt+U"));
    EXPECT_TRUE(r.faux.touches_tenues().empty());
    // The refused Ctrl+Alt+7 still ends the suspension: all five keys and the Alt+Bouton5 button
    // are grabbed again.
    EXPECT_EQ(r.refus("captures_regler_raccourci", regler("texte", "clavier", "Ctrl+Alt+7")).substr(0, 17),
              "Ctrl+Alt avec cet");
    EXPECT_EQ(r.faux.touches_tenues().size(), 5u);
    EXPECT_EQ(r.faux.boutons_tenus(), std::vector<std::string>{"2:5"});

    // Resuming twice is harmless; the main window's closing resumes too.
    r.appeler("captures_suspendre_raccourci", {{"suspendu", true}});
    r.appeler("captures_suspendre_raccourci", {{"suspendu", true}});
    reprendre_raccourcis(*r.t.app);
    EXPECT_EQ(r.faux.touches_tenues().size(), 5u);
    EXPECT_EQ(r.t.evenements.emis().back().nom, "captures://raccourci");
}

// The presses are sent in the order texte, video, principal, and the launches keep that order,
// with principal launching ModeSelection::image.
TEST(Raccourcis, UneToucheLanceLActionDeSaCase) {
    Raccourcis r;
    r.demarrer();
    r.faux.presser(*r.faux.identifiant_de("3:KeyT"));
    r.faux.presser(*r.faux.identifiant_de("3:KeyF"));
    r.faux.presser(*r.faux.identifiant_de("3:KeyS"));
    // Each poll pumps the test loop, because the launch goes through that loop before the callback
    // records it.
    ASSERT_TRUE(test::attendre_que([&] {
        r.t.boucle.pomper();
        return r.nombre_lancees() == 3;
    }));
    EXPECT_EQ(r.lancees,
              (std::vector<ModeSelection>{ModeSelection::texte, ModeSelection::video, ModeSelection::image}));

    // Held elsewhere (a registration in progress): the press is dropped.
    {
        // While the raccourcis lock is held, the press is dropped instead of waiting. The release
        // that follows does not launch anything either, so the count stays at 3.
        auto g = r.t.app->etat<EtatCaptures>().raccourcis.verrouiller();
        traiter_raccourci_global(*r.t.app, *r.faux.identifiant_de("3:KeyS"), true);
    }
    traiter_raccourci_global(*r.t.app, *r.faux.identifiant_de("3:KeyS"), false);
    EXPECT_EQ(r.nombre_lancees(), 3u);
}

// Only the exact modifiers with the exact button launch. Alt+Shift+Bouton5 and Alt+Bouton4 do
// nothing, and the release after the matching press adds no second launch.
TEST(Raccourcis, UnClicExactLanceLActionSaufSuspendu) {
    Raccourcis r;
    r.demarrer();
    auto& crochet = r.t.app->etat<CrochetSouris>();
    // Other modifiers or another button start nothing.
    r.faux.cliquer(MODIF_ALT | MODIF_SHIFT, BOUTON_5, true);
    r.faux.cliquer(MODIF_ALT, BOUTON_4, true);
    r.faux.cliquer(MODIF_ALT, BOUTON_5, true);
    r.faux.cliquer(MODIF_ALT, BOUTON_5, false);
    ASSERT_TRUE(test::attendre_que([&] { return r.nombre_lancees() == 1; }));
    EXPECT_EQ(r.lancees[0], ModeSelection::image);

    r.appeler("captures_suspendre_raccourci", {{"suspendu", true}});
    // A press that a grab caught just before its release starts nothing.
    crochet.procedure({MODIF_ALT, BOUTON_5, true, 0, 0});
    r.appeler("captures_regler_raccourci", regler("ecran", "souris", "Ctrl+Bouton4"));
    r.faux.cliquer(MODIF_CTRL, BOUTON_4, true);
    // The whole-screen slot runs its own action, which finds no screen here.
    ASSERT_TRUE(test::attendre_que([&] { return r.t.evenements.compter("captures://erreur") == 1; }));
    EXPECT_EQ(r.nombre_lancees(), 1u);
}

// The probe is refused on a normal instance whatever the action is, before the action name is even
// checked.
TEST(Raccourcis, SondeDeDeveloppement) {
    Raccourcis normal;
    normal.demarrer();
    for (const char* a : {"etat", "nimporte"})
        EXPECT_EQ(normal.refus("captures_sonde_souris", {{"action", a}}),
                  "Sonde réservée à l'instance de développement.");

    Raccourcis r(true);
    r.demarrer();
    // Without a mouse trigger, the probe reports no grab in place.
    EXPECT_EQ(r.appeler("captures_sonde_souris", {{"action", "etat"}})["pose"], false) << "no mouse trigger, no grab";
    r.appeler("captures_regler_raccourci", regler("secondaire", "souris", "Alt+Bouton5"));
    auto s = r.appeler("captures_sonde_souris", {{"action", "etat"}});
    // Only the first 39 characters are compared, so the fields after "reposes" do not affect the
    // test.
    EXPECT_EQ(s.dump().substr(0, 39), R"({"pose":true,"refuse":false,"reposes":0)");
    EXPECT_EQ(r.refus("captures_sonde_souris", {{"action", "secouer"}}), "Action de sonde inconnue : secouer");

    // Ctrl+Bouton4 is not a trigger here. "oublier" then reads back 0 for dureeMaxUs.
    r.faux.cliquer(MODIF_CTRL, BOUTON_4, true);
    EXPECT_EQ(r.appeler("captures_sonde_souris", {{"action", "oublier"}})["dureeMaxUs"], 0.0);

    // Dropped by the probe: still counted as put, put back once the pointer
    // moved, at the next tick.
    r.appeler("captures_sonde_souris", {{"action", "retirer"}});
    ASSERT_TRUE(test::attendre_que([&] { return r.faux.boutons_tenus().empty(); }));
    EXPECT_EQ(r.appeler("captures_sonde_souris", {{"action", "etat"}})["pose"], true);
    r.faux.placer_pointeur(40, 30);
    ASSERT_TRUE(test::attendre_que(
        [&] {
            return r.appeler("captures_sonde_souris", {{"action", "etat"}})["reposes"] == 1;
        },
        10s));
    EXPECT_EQ(r.faux.boutons_tenus(), std::vector<std::string>{"2:5"});

    // The last mouse trigger replaced by a keyboard one: no grab is left.
    r.appeler("captures_regler_raccourci", regler("secondaire", "clavier", "Ctrl+Alt+J"));
    EXPECT_EQ(r.appeler("captures_sonde_souris", {{"action", "etat"}})["pose"], false);
}
