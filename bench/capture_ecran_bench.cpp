// The whole-screen capture (grab, three PNG files, two rows, clipboard copy)
// beside scrot and maim writing one PNG of the same Xvfb screen. Run from a
// Release build:
//   build-rel/bench/capture_ecran_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Target: the whole capture ≤ 0.25× scrot at both sizes.
// Medians of 3, wall time per capture, the clipboard being the tests' fake.
// Before (load about 18):
//   screen       grab     whole capture   scrot    maim    capture/scrot  capture/maim
//   1920x1080    2.5 ms   125 ms          262 ms   364 ms  0.48           0.34
//   3840x2160    16 ms    554 ms          772 ms   1387 ms 0.72           0.40
// Now, libdeflate in bands and the source encoded once (load about 28; the
// load slows scrot's start more than the capture, so the ratio flatters):
//   1920x1080    2.9 ms   170 ms          764 ms   -       0.22
//   3840x2160    26 ms    608 ms          3584 ms  -       0.17

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <map>

#include "banc.hpp"
#include "captures/ecran_entier.hpp"
#include "outils/processus.hpp"
#include "outils/xvfb.hpp"
#include "plateforme/ecran.hpp"

using namespace pixomare;

namespace {

// One private X server per screen size, its root showing a desktop-like
// picture, kept for the whole run.
struct Ecran {
    test::XvfbPrive serveur;
    test::ClientX client;
    ServicesEcran services;
    Ecran(uint32_t l, uint32_t h)
        : serveur(std::to_string(l) + "x" + std::to_string(h) + "x24"),
          client(serveur.affichage()),
          services(creer_services_ecran_x11(serveur.affichage())) {
        client.poser_fond(banc::ecran_synthetique(l, h));
    }
};

Ecran& ecran(const benchmark::State& etat) {
    static std::map<std::pair<int64_t, int64_t>, std::unique_ptr<Ecran>> ecrans;
    auto& e = ecrans[{etat.range(0), etat.range(1)}];
    if (!e) e = std::make_unique<Ecran>(static_cast<uint32_t>(etat.range(0)), static_cast<uint32_t>(etat.range(1)));
    return *e;
}

double cpu_enfants_ms() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_utime.tv_sec * 1e3 + u.ru_utime.tv_usec / 1e3 + u.ru_stime.tv_sec * 1e3 + u.ru_stime.tv_usec / 1e3;
}

void BM_Copie(benchmark::State& etat) {
    auto& e = ecran(etat);
    const ZoneEcran tout{0, 0, static_cast<uint32_t>(etat.range(0)), static_cast<uint32_t>(etat.range(1))};
    for (auto _ : etat) {
        auto image = e.services.ecran->copier(tout);
        if (!image) {
            etat.SkipWithError(image.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(image->pixels.data());
    }
}

void BM_EcranEntier(benchmark::State& etat) {
    auto& e = ecran(etat);
    banc::ApplicationDeBanc banc;
    banc.app->definir_ecran(*e.services.moniteurs, *e.services.ecran);
    for (auto _ : etat) {
        auto r = lancer_ecran_entier(*banc.app);
        if (!r) {
            etat.SkipWithError(r.error().c_str());
            break;
        }
    }
}

// An outside tool run once per iteration on the same screen.
void outil(benchmark::State& etat, const std::string& programme, std::vector<std::string> options) {
    auto& e = ecran(etat);
    test::DossierTemp d;
    const auto fichier = d / "ecran.png";
    options.push_back(fichier.string());
    int n = 0;
    const double avant = cpu_enfants_ms();
    for (auto _ : etat) {
        test::Processus p(programme, options, {{"DISPLAY", e.serveur.affichage()}}, d / std::to_string(++n));
        if (p.attendre(std::chrono::seconds(60)) != 0) {
            etat.SkipWithError((programme + " : " + p.sortie_erreur()).c_str());
            break;
        }
    }
    etat.counters["cpu_outil_ms"] = (cpu_enfants_ms() - avant) / static_cast<double>(etat.iterations());
}

void BM_Scrot(benchmark::State& etat) { outil(etat, "/usr/bin/scrot", {"-o", "-z"}); }
void BM_Maim(benchmark::State& etat) { outil(etat, "/usr/bin/maim", {"--hidecursor"}); }

}  // namespace

BENCHMARK(BM_Copie)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EcranEntier)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scrot)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Maim)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
