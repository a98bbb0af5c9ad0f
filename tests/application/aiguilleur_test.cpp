/*
 * Tests the command dispatcher and the argument decoding. Only exact registered names are
 * dispatched. The five synchronous commands answer on the calling thread before dispatch returns.
 * A body that throws, or a thread that cannot start, becomes a French error answer. The command
 * list must agree with the contract file. A table checks each argument accessor's type and range
 * rules on small JSON objects.
 */
#include "contexte/commandes/aiguilleur.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <set>

#include "application/commandes/enregistrement.hpp"
#include "commun/cause_systeme.hpp"
#include "faux/application_test.hpp"

using namespace pixomare;

namespace {
// A body that answers with the command's own name, so each answer proves which entry was reached.
CorpsCommande repondre_nom() {
    return
        [](Application&, const Arguments&, const AppelCommande& a) -> Resultat<Reponse> { return JsonOrdonne(a.nom); };
}
}  // namespace

TEST(Aiguilleur, NomsExactsSeulement) {
    test::ApplicationDeTest t(false);
    std::set<std::string_view> vus;
    for (const auto& n : noms_commandes()) {
        EXPECT_TRUE(vus.insert(n.nom).second) << n.nom;
        // Every name has between 8 and 31 characters.
        EXPECT_GE(n.nom.size(), 8u);
        EXPECT_LE(n.nom.size(), 31u);
        t.app->commandes().enregistrer(n.nom, repondre_nom());
    }
    // 95 commands, none repeated.
    EXPECT_EQ(vus.size(), 95u);
    for (const auto& n : noms_commandes()) {
        auto r = t.appeler(std::string(n.nom));
        ASSERT_TRUE(r) << n.nom;
        EXPECT_EQ(test::json_de(r), n.nom);
    }
    // Wrong case, surrounding spaces, a truncated name, an unknown name and the empty name are all
    // refused. aiguiller returns false, and the answer callback is never called.
    for (std::string faux :
         {"Captures_lister", "captures_lister ", " captures_lister", "captures_liste", "inconnue", ""}) {
        bool repondu = false;
        AppelCommande a{faux, Json::object(), "principale", [&](Resultat<Reponse>) { repondu = true; }};
        EXPECT_FALSE(t.app->commandes().aiguiller(*t.app, std::move(a))) << faux;
        EXPECT_FALSE(repondu);
    }
}

TEST(Aiguilleur, LesCinqSynchronesRepondentAvantDeRendreLaMain) {
    test::ApplicationDeTest t(false);
    const std::set<std::string_view> attendus = {"pixomare_instance", "pixomare_quitter", "pastille_ranger",
                                                 "pastille_montrer", "captures_selection_arreter"};
    std::set<std::string_view> synchrones;
    for (const auto& n : noms_commandes()) {
        if (n.synchrone) synchrones.insert(n.nom);
        // Taken before dispatch; the body records its own thread so that the two can be compared.
        const auto fil_appelant = std::this_thread::get_id();
        std::thread::id fil_corps;
        t.app->commandes().enregistrer(n.nom,
                                       [&](Application&, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
                                           fil_corps = std::this_thread::get_id();
                                           return JsonOrdonne(nullptr);
                                       });
        // Only synchronous commands are dispatched here: the answer must have arrived by the time
        // aiguiller returns, and on this thread.
        if (!n.synchrone) continue;
        bool repondu = false;
        AppelCommande a{std::string(n.nom), Json::object(), "pastille", [&](Resultat<Reponse>) { repondu = true; }};
        ASSERT_TRUE(t.app->commandes().aiguiller(*t.app, std::move(a)));
        EXPECT_TRUE(repondu) << n.nom;
        EXPECT_EQ(fil_corps, fil_appelant);
    }
    // The synchronous set must be exactly these five, no more and no fewer.
    EXPECT_EQ(synchrones, attendus);
}

TEST(Aiguilleur, CommandeNonConstruiteNonTraitee) {
    test::ApplicationDeTest t(false);
    // No body is registered for this name, so the call answers with the unavailability error.
    auto r = t.appeler("captures_lister");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "La commande captures_lister n'est pas disponible dans cette version.");
}

TEST(Aiguilleur, TacheQuiMeurtRepondTravailInterrompu) {
    test::ApplicationDeTest t(false);
    t.app->commandes().enregistrer("captures_lister",
                                   [](Application&, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
                                       // The exception's message is carried into the answer after
                                       // "Travail interrompu : ".
                                       throw std::runtime_error("plus de mémoire");
                                   });
    auto r = t.appeler("captures_lister");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Travail interrompu : plus de mémoire");
}

TEST(Aiguilleur, FilImpossibleADemarrerRepondUneErreurEnFrancais) {
    test::ApplicationDeTest t(false);
    bool execute = false;
    t.app->commandes().enregistrer("captures_lister",
                                   [&](Application&, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
                                       execute = true;
                                       return JsonOrdonne(nullptr);
                                   });
    // The thread starter now fails with EAGAIN, so the body never runs. The answer is the
    // starter's text followed by " impossible : " and the system cause.
    t.app->runtime().definir_demarreur(
        [](std::function<void()>) -> Resultat<void> { return Echec("Lancement du travail", cause_systeme(EAGAIN)); });
    auto r = t.appeler("captures_lister");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Lancement du travail impossible : " + cause_systeme(EAGAIN));
    EXPECT_FALSE(execute);
    // The next call, once threads start again, is served.
    t.app->runtime().definir_demarreur(demarrer_fil_systeme);
    EXPECT_TRUE(t.appeler("captures_lister"));
}

// id takes only JSON integer tokens: 12.0 and 1e3 fail even though whole, INT64_MIN passes and
// 2^63 fails. u32 spans 0 to 4294967295.
TEST(Arguments, Decodage) {
    auto lire = [](const char* json) { return *lire_json_strict(json); };
    struct Cas {
        const char* args;
        std::function<bool(const Arguments&)> lecture;
        bool ok;
    } cas[] = {
        {R"({"id":12})", [](const Arguments& a) { return a.id("id").has_value(); }, true},
        {R"({"id":12.5})", [](const Arguments& a) { return a.id("id").has_value(); }, false},
        {R"({"id":1e3})", [](const Arguments& a) { return a.id("id").has_value(); }, false},
        {R"({"id":12.0})", [](const Arguments& a) { return a.id("id").has_value(); }, false},
        {R"({"id":"12"})", [](const Arguments& a) { return a.id("id").has_value(); }, false},
        {R"({"id":-9223372036854775808})", [](const Arguments& a) { return a.id("id") == INT64_MIN; }, true},
        {R"({"id":9223372036854775808})", [](const Arguments& a) { return a.id("id").has_value(); }, false},
        {R"({})", [](const Arguments& a) { return a.id("id").has_value(); }, false},
        {R"({"trace":-1})", [](const Arguments& a) { return a.u32("trace").has_value(); }, false},
        {R"({"trace":4294967295})", [](const Arguments& a) { return a.u32("trace") == 4294967295u; }, true},
        {R"({"trace":4294967296})", [](const Arguments& a) { return a.u32("trace").has_value(); }, false},
        {R"({"dx":-3})", [](const Arguments& a) { return a.i32("dx") == -3; }, true},
        {R"({"facteur":2})", [](const Arguments& a) { return a.nombre("facteur") == 2.0; }, true},
        {R"({"recherche":null})",
         [](const Arguments& a) {
             // A null value and an absent key both read as success holding no text.
             auto r = a.texte_optionnel("recherche");
             return r && !r->has_value();
         },
         true},
        {R"({})",
         [](const Arguments& a) {
             auto r = a.texte_optionnel("recherche");
             return r && !r->has_value();
         },
         true},
        {R"({"recherche":3})", [](const Arguments& a) { return a.texte_optionnel("recherche").has_value(); }, false},
        {R"({"actif":true,"autre":[1,2]})", [](const Arguments& a) { return a.booleen("actif") == true; }, true},
        {R"({"ids":[1,2,3]})",
         [](const Arguments& a) {
             return a.ids("ids") == std::vector<int64_t>{1, 2, 3};
         },
         true},
        {R"({"ids":[1,2.5]})", [](const Arguments& a) { return a.ids("ids").has_value(); }, false},
    };
    // Each case gives the arguments, one accessor read and whether that read must succeed.
    for (const auto& c : cas) {
        const Json j = lire(c.args);
        const Arguments a("principale_modifier", j);
        EXPECT_EQ(c.lecture(a), c.ok) << c.args;
    }
    // The error for 12.5 names the argument, the command given to Arguments, the expected type and
    // the kind received.
    const Json j = lire(R"({"id":12.5})");
    EXPECT_EQ(Arguments("principale_modifier", j).id("id").error(),
              "Argument « id » de la commande principale_modifier illisible : un entier signé de 64 bits attendu, un "
              "nombre à virgule reçu");
}

TEST(CommandesApplication, InstanceEtQuitter) {
    test::ApplicationDeTest t(true, true);
    enregistrer_toutes_les_commandes(t.app->commandes());
    auto r = t.appeler("pixomare_instance");
    ASSERT_TRUE(r);
    const auto j = test::json_de(r);
    // Compact JSON with the keys in this order; the data folder lies under the test's own folder.
    EXPECT_EQ(j.dump(),
              R"({"dev":true,"dataDir":")" + (t.dossier / "donnees" / "fr.talvene.pixomare").string() + "\"}");
    ASSERT_TRUE(t.appeler("pixomare_quitter"));
    // Quitting leaves exit code 0 on the test loop.
    EXPECT_EQ(t.boucle.code_quitte, 0);
}

TEST(CommandesApplication, LeContratEtLAiguilleurSAccordent) {
    const std::filesystem::path contrat = std::filesystem::path(PIXOMARE_SOURCES) / "contrat" / "contrat.json";
    // Skipped when the contract file is absent from the sources.
    if (!std::filesystem::exists(contrat)) GTEST_SKIP() << "contrat absent";
    std::ifstream f(contrat);
    const std::string texte((std::istreambuf_iterator<char>(f)), {});
    const auto j = lire_json_strict(texte);
    ASSERT_TRUE(j) << j.error();
    std::map<std::string, bool> du_contrat;
    // Both sides become maps from name to synchronous flag, so order does not matter. A missing,
    // extra or differently flagged command makes them differ.
    for (const auto& c : (*j)["commandes"]) du_contrat[c["nom"].get<std::string>()] = c["synchrone"].get<bool>();
    std::map<std::string, bool> de_l_aiguilleur;
    for (const auto& n : noms_commandes()) de_l_aiguilleur[std::string(n.nom)] = n.synchrone;
    EXPECT_EQ(du_contrat, de_l_aiguilleur);
}
