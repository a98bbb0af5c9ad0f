// Quitting the real program: the pools, the states and their threads, the
// host and its media server stop in order and main returns. Under ASan,
// leak detection is on for this run only: nothing of ours leaks and nothing
// is used after being freed.
#include "bout_en_bout/programme.hpp"

using namespace pixomare;
using namespace std::chrono_literals;
using test::PASTILLE;

namespace {

// Leaks inside third-party libraries only (their caches and type systems
// live as long as the process); the file names libraries, never our code.
const std::string SUPPRESSIONS = std::string(PIXOMARE_SOURCES) + "/tests/bout_en_bout/fuites_tierces.supp";

}  // namespace

TEST(Sortie, QuitterArreteToutDansLOrdreEtRendLaMainSansFuite) {
    test::Options o;
    o.variables["ASAN_OPTIONS"] = "detect_leaks=1:abort_on_error=0";
    o.variables["LSAN_OPTIONS"] = "suppressions=" + SUPPRESSIONS + ":print_suppressions=0";
    test::Pixomare px(o);
    ASSERT_TRUE(px.attendre(PASTILLE, "return !!window.__PIXOMARE__ && document.readyState === 'complete';", 60s))
        << px.diagnostic();
    // Work in every pool and on the main thread before the exit.
    EXPECT_TRUE(px.reponse(PASTILLE, "pixomare_instance").contains("dataDir"));
    EXPECT_TRUE(px.reponse(PASTILLE, "captures_lister", Json{{"recherche", ""}}).is_array());
    EXPECT_TRUE(px.reponse(PASTILLE, "vignettes_actives").is_boolean());

    // The answer may not come back: the process is on its way out.
    px.js(PASTILLE, "window.__PIXOMARE__.invoke('pixomare_quitter', {}); return true;");
    const auto code = px.p->attendre(120s);
    const std::string erreurs = px.diagnostic();
    ASSERT_TRUE(code.has_value()) << "still running after quitting\n" << erreurs;
    EXPECT_EQ(*code, 0) << erreurs;
    for (const char* mauvais :
         {"AddressSanitizer", "LeakSanitizer", "ne s'est pas arrêté à temps", "Travail interrompu"})
        EXPECT_EQ(erreurs.find(mauvais), std::string::npos) << mauvais << "\n" << erreurs;
}
