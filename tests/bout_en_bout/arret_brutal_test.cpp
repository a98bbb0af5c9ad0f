// The real program killed (SIGKILL) at random instants during bursts of
// captures and edits: each restart finds the library sound. The number of
// rounds comes from PIXOMARE_ARRETS (30 by default; a longer stress run
// sets more), the seed from PIXOMARE_GRAINE.
#include <gtest/gtest.h>
#include <signal.h>

#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "outils/bibliotheque_saine.hpp"
#include "outils/controle.hpp"
#include "outils/dossier_temp.hpp"
#include "outils/images.hpp"
#include "outils/processus.hpp"
#include "outils/xvfb.hpp"

using namespace pixomare;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr const char* PASTILLE = "pastille";

int lire_entier(const char* variable, int defaut) {
    const char* v = std::getenv(variable);
    return v && *v ? std::atoi(v) : defaut;
}

// A whole-screen capture and an edit of an earlier capture at once;
// answers the ids of the captures the program answered.
std::string rafale(const std::vector<int64_t>& a_modifier, int orientation) {
    return "const ids = [];"
           "const p = [0].map(() => window.__PIXOMARE__.invoke('captures_ecran_entier', {}).then((c) => "
           "ids.push(c.id)));"
           "for (const id of " +
           Json(a_modifier).dump() +
           ")"
           "  p.push(window.__PIXOMARE__.invoke('captures_modifier', { id, formes: [], orientation: " +
           std::to_string(orientation) +
           " }).catch(() => {}));"
           "await Promise.allSettled(p);"
           "return ids;";
}

}  // namespace

TEST(ArretBrutal, LaBibliothequeResteSaineApresChaqueArret) {
    test::XvfbPrive x{"800x600x24"};
    test::ClientX(x.affichage()).poser_fond(test::motif_test(800, 600));
    test::DossierTemp d;
    fs::create_directories(d / "maison");
    const std::map<std::string, std::optional<std::string>> env = {{"DISPLAY", x.affichage()},
                                                                   {"HOME", (d / "maison").string()},
                                                                   {"XDG_RUNTIME_DIR", d.chemin().string()},
                                                                   {"XDG_DATA_HOME", (d / "donnees").string()},
                                                                   {"XDG_CONFIG_HOME", (d / "config").string()},
                                                                   {"PIXOMARE_INSTANCE", std::nullopt}};
    const fs::path base = d / "donnees" / "fr.talvene.pixomare" / "pixomare.db";
    const int tours = lire_entier("PIXOMARE_ARRETS", 30);
    const auto graine = static_cast<unsigned>(lire_entier("PIXOMARE_GRAINE", static_cast<int>(std::random_device{}())));
    std::mt19937 alea(graine);
    SCOPED_TRACE("PIXOMARE_GRAINE=" + std::to_string(graine));

    std::mutex m;
    std::set<int64_t> repondues;
    int arrets_en_vol = 0;
    for (int tour = 0; tour <= tours; ++tour) {
        SCOPED_TRACE("tour " + std::to_string(tour));
        test::Processus p(PIXOMARE_BINAIRE, {}, env, d / ("p" + std::to_string(tour)));
        auto client = test::ClientControle::connecter(d / "fr.talvene.pixomare.controle");
        ASSERT_TRUE(client) << client.error() << "\n" << p.sortie_erreur();
        // The pill answers once the set-up, and with it the start-up's
        // sorting of unfinished work, is over.
        ASSERT_TRUE((*client)->attendre_vrai(PASTILLE, "return !!window.__PIXOMARE__;", 30s)) << p.sortie_erreur();

        const fs::path dossier = test::dossier_captures_de(base);
        ASSERT_FALSE(dossier.empty());
        {
            std::lock_guard g(m);
            const auto defauts = test::defauts_bibliotheque(base, dossier, repondues);
            ASSERT_TRUE(defauts.empty()) << [&] {
                std::string t;
                for (const auto& l : defauts) t += l + "\n";
                return t + p.sortie_erreur();
            }();
        }
        if (tour == tours) {
            p.signaler(SIGTERM);
            EXPECT_EQ(p.attendre(20s), 0) << p.sortie_erreur();
            break;
        }

        std::atomic<bool> en_vol{false};
        std::thread salves([&, c = std::move(*client), orientation = tour % 8]() mutable {
            for (;;) {
                std::vector<int64_t> a_modifier;
                {
                    std::lock_guard g(m);
                    if (!repondues.empty()) a_modifier.push_back(*repondues.rbegin());
                }
                en_vol = true;
                auto r = c->executer(PASTILLE, rafale(a_modifier, orientation), 30s);
                if (!r || !r->is_array()) return;
                std::lock_guard g(m);
                for (const auto& id : *r) repondues.insert(id.get<int64_t>());
            }
        });
        // The first round lets one burst answer before its kill, so the later
        // rounds check answered captures even where a burst outlasts the
        // random delay (a sanitizer build).
        if (tour == 0) {
            EXPECT_TRUE(test::attendre_que(
                [&] {
                    std::lock_guard g(m);
                    return !repondues.empty();
                },
                120s));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(100, 2500)(alea)));
        if (en_vol) ++arrets_en_vol;
        p.signaler(SIGKILL);
        EXPECT_EQ(p.attendre(20s), -SIGKILL);
        salves.join();
    }
    std::lock_guard g(m);
    std::printf("%d arrêts, %zu captures répondues\n", tours, repondues.size());
    EXPECT_GT(repondues.size(), 0u);
    EXPECT_GT(arrets_en_vol, 0);
}
