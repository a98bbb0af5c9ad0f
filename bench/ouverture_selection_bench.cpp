// Opening the selection overlay on the real program (1920x1080 Xvfb), from
// the tray item to the page declaring itself ready (the core's own delaiMs),
// beside a whole-screen capture command of the same program. Run from a
// Release build with the tests' pages built:
//   build-rel/bench/ouverture_selection_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Target: under 250 ms median for the opening.
//
// Figures (Release, 17 Dec 2026, 8 cores shared with other builds, load
// average 15 to 22; 3 repetitions of 10 openings):
//   before: the frozen picture as a 6 MB BMP in base64 JSON through the
//   command channel, decoded in the page:
//     BM_OuvertureSelection     median 2101 ms, mean 2070 ms, stddev 104 ms
//     (an earlier run, load 21 to 25: median 2468 ms)
//   after: the page loads it by address from our own scheme (answered to
//   the overlay's window only), as a PNG of the fast encoder, beside the
//   screen's facts:
//     BM_OuvertureSelection     median  667 ms, mean  670 ms, stddev 134 ms
//     BM_EcranEntierProgramme   median  215 ms, mean  210 ms, stddev  14 ms
//     (again at load 34 to 41: opening median 613 ms)
// Where that opening's time went (traced once in the core and the page):
//   - hiding the companions before the grab: 120 ms (the fixed wait);
//   - grabbing 1920x1080, listing the windows, building the window: 10 to
//     30 ms;
//   - loading the page's document and modules: 100 to 300 ms;
//   - the picture, from the page's request to decoded: 60 to 270 ms. As a
//     BMP it was 300 to 600 ms for the transfer alone: the scheme hands the
//     bytes to the web process in small pieces, so size is what counts.
//     The bench's pattern makes a 157 KB PNG; a photograph on screen makes
//     a few MB and costs more.
//
// 17 Dec 2026, later, load average 36 to 39 unless said (the same code then
// measured half again to twice the figures above):
//   before (the code above): median 1007 ms, mean 953 ms
//   the grab beside the page: the window is built and its page loads while
//   the companions are hidden and the screen grabbed; the picture's
//   request, the window list and the magnifier wait for the grab:
//     median  955 ms, mean 1022 ms
//   and one load of the picture: the page loaded it twice (a loader, then
//   its own element; WebKit keeps nothing of our scheme's answers), so the
//   encoding, the transfer and the decoding were paid twice:
//     median  607 ms, mean  639 ms, stddev 152 ms (load 26 to 28, so not
//     a like-for-like comparison with the two runs above; no time was left
//     for both builds side by side at one load)
// Target still missed, by about two and a half times.
// Where the time goes now (traced at load 36 to 54): the grab path, with
// its 120 ms wait, ends 150 to 550 ms after the command, before the page
// asks for the picture (200 to 1100 ms: its document and modules, which
// WebKit fetches twice, a preload then the import, and keeps nothing of
// between openings even when told to); encoding 25 to 90 ms; transfer and
// decoding 150 to 450 ms. Left as is: the 120 ms wait (off the critical
// path now, and without a compositor the windows beneath need it to
// repaint what the companions covered), and the encoding level (an
// uncompressed picture is 6 MB through the same small pieces). The bench
// itself asks the overlay's page for delaiMs every 25 ms or so, in the web
// process that is loading that page.

#include <benchmark/benchmark.h>
#include <signal.h>

#include <memory>

#include "outils/controle.hpp"
#include "outils/dossier_temp.hpp"
#include "outils/processus.hpp"
#include "outils/xvfb.hpp"

using namespace pixomare;
using namespace std::chrono_literals;

namespace {

struct Programme {
    test::DossierTemp d;
    test::XvfbPrive x{"1920x1080x24"};
    std::unique_ptr<test::Processus> p;
    std::unique_ptr<test::ClientControle> c;

    Programme() {
        test::ClientX(x.affichage()).poser_fond(test::motif_test(1920, 1080));
        std::filesystem::create_directories(d / "maison");
        p = std::make_unique<test::Processus>(
            PIXOMARE_BINAIRE, std::vector<std::string>{},
            std::map<std::string, std::optional<std::string>>{{"DISPLAY", x.affichage()},
                                                              {"HOME", (d / "maison").string()},
                                                              {"XDG_RUNTIME_DIR", d.chemin().string()},
                                                              {"XDG_DATA_HOME", (d / "donnees").string()},
                                                              {"XDG_CONFIG_HOME", (d / "config").string()},
                                                              {"PIXOMARE_INSTANCE", std::nullopt}},
            d / "pixomare");
        if (auto client = test::ClientControle::connecter(d / "fr.talvene.pixomare.controle")) c = std::move(*client);
        if (c &&
            !c->attendre_vrai("pastille", "return !!window.__PIXOMARE__ && document.readyState === 'complete';", 60s))
            c.reset();
    }
    ~Programme() {
        c.reset();
        p->signaler(SIGTERM);
        p->attendre(20s);
    }
};

Programme& programme() {
    static Programme p;
    return p;
}

void BM_OuvertureSelection(benchmark::State& etat) {
    auto& p = programme();
    if (!p.c) {
        etat.SkipWithError(("canal de contrôle absent\n" + p.p->sortie_erreur()).c_str());
        return;
    }
    for (auto _ : etat) {
        if (auto menu = p.c->choisir_menu("zone"); !menu) {
            etat.SkipWithError(("menu refusé : " + menu.error() + "\n" + p.p->sortie_erreur()).c_str());
            break;
        }
        p.c->attendre_vrai("capture-selection",
                           "const i = await window.__PIXOMARE__.invoke('captures_selection_infos', {});"
                           "return i.delaiMs !== null;",
                           30s);
        const auto delai = p.c->executer(
            "capture-selection", "return (await window.__PIXOMARE__.invoke('captures_selection_infos', {})).delaiMs;");
        if (!delai || !delai->is_number()) {
            etat.SkipWithError("délai illisible");
            break;
        }
        etat.SetIterationTime(delai->get<double>() / 1000.0);
        // Not awaited: the page ends with the overlay, and a script whose
        // page has gone never answers, which would stall the channel.
        (void)p.c->executer("capture-selection",
                            "window.__PIXOMARE__.invoke('captures_selection_annuler', {}); return null;");
        test::attendre_que([&] { return !p.c->executer("capture-selection", "return 1;"); });
    }
}

// The peer: one whole-screen capture command, timed inside the page.
void BM_EcranEntierProgramme(benchmark::State& etat) {
    auto& p = programme();
    if (!p.c) {
        etat.SkipWithError(("canal de contrôle absent\n" + p.p->sortie_erreur()).c_str());
        return;
    }
    for (auto _ : etat) {
        auto ms = p.c->executer("pastille",
                                "const t = performance.now();"
                                "await window.__PIXOMARE__.invoke('captures_ecran_entier', {});"
                                "return performance.now() - t;");
        if (!ms || !ms->is_number()) {
            etat.SkipWithError(("capture refusée : " + (ms ? ms->dump() : ms.error())).c_str());
            break;
        }
        etat.SetIterationTime(ms->get<double>() / 1000.0);
    }
}

}  // namespace

BENCHMARK(BM_OuvertureSelection)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_EcranEntierProgramme)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

BENCHMARK_MAIN();
