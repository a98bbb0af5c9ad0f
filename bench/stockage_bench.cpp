// Storing a capture (three PNG files and two rows) beside scrot writing one
// PNG of the same screen. Run from a Release build:
//   build-rel/bench/stockage_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Medians on the shared 8-core build machine (load 6 to 20 from other
// builds, so wall times of the threaded encoder swing), libpng's writer
// before, libdeflate in bands after:
//   screen      encode before   encode after (1 thread)   PNG bytes before/after/scrot   capture after   scrot
//   1920x1080   109 ms          25 ms (51 ms)             1067k / 950k / 904k (+5 %)      50 ms           352 ms
//   3840x2160   414 ms          67 ms (267 ms)            4339k / 3909k / 3695k (+6 %)    151 ms          1037 ms

#include <X11/Xlib.h>
#include <sys/resource.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <thread>

#include "banc.hpp"
#include "captures/stockage.hpp"
#include "captures/vignette.hpp"
#include "outils/processus.hpp"
#include "plateforme/png.hpp"

using namespace pixomare;

namespace {

// A private Xvfb of the given size whose root window shows the picture, so
// that scrot grabs and encodes the same content as the store.
class EcranVirtuel {
public:
    EcranVirtuel(uint32_t largeur, uint32_t hauteur, const ImageRgba& image) {
        const std::string taille = std::to_string(largeur) + "x" + std::to_string(hauteur) + "x24";
        m_serveur = std::make_unique<test::Processus>(
            "/usr/bin/Xvfb",
            std::vector<std::string>{"-displayfd", "1", "-noreset", "-screen", "0", taille, "-nolisten", "tcp"},
            std::map<std::string, std::optional<std::string>>{}, m_sorties / "xvfb");
        test::attendre_que([&] { return m_serveur->sortie_standard().find('\n') != std::string::npos; });
        affichage = ":" + m_serveur->sortie_standard().substr(0, m_serveur->sortie_standard().find('\n'));
        Display* d = XOpenDisplay(affichage.c_str());
        if (!d) throw std::runtime_error("Xvfb injoignable");
        const int ecran = DefaultScreen(d);
        std::vector<char> bgrx(4ull * largeur * hauteur);
        for (uint64_t k = 0; k < 4ull * largeur * hauteur; k += 4) {
            bgrx[k] = static_cast<char>(image.pixels[k + 2]);
            bgrx[k + 1] = static_cast<char>(image.pixels[k + 1]);
            bgrx[k + 2] = static_cast<char>(image.pixels[k]);
        }
        XImage* xi = XCreateImage(d, DefaultVisual(d, ecran), 24, ZPixmap, 0, bgrx.data(), largeur, hauteur, 32, 0);
        XPutImage(d, RootWindow(d, ecran), DefaultGC(d, ecran), xi, 0, 0, 0, 0, largeur, hauteur);
        XSync(d, False);
        xi->data = nullptr;
        XDestroyImage(xi);
        XCloseDisplay(d);
    }
    std::string affichage;

private:
    test::DossierTemp m_sorties;
    std::unique_ptr<test::Processus> m_serveur;
};

const ImageRgba& ecran(uint32_t l, uint32_t h) {
    static std::map<std::pair<uint32_t, uint32_t>, ImageRgba> images;
    auto& i = images[{l, h}];
    if (i.pixels.empty()) i = banc::ecran_synthetique(l, h);
    return i;
}

void BM_EnregistrerCapture(benchmark::State& etat) {
    const auto l = static_cast<uint32_t>(etat.range(0)), h = static_cast<uint32_t>(etat.range(1));
    banc::ApplicationDeBanc banc;
    auto image = std::make_shared<const ImageRgba>(ecran(l, h));
    for (auto _ : etat) {
        NouvelleCapture n;
        n.image = image;
        n.contexte = {"Virtuel-1", "Bureau", "bureau", 1.0};
        auto r = enregistrer_capture(*banc.app, std::move(n));
        if (!r) {
            etat.SkipWithError(r.error().c_str());
            break;
        }
    }
}

void BM_Scrot(benchmark::State& etat) {
    const auto l = static_cast<uint32_t>(etat.range(0)), h = static_cast<uint32_t>(etat.range(1));
    static std::map<std::pair<uint32_t, uint32_t>, std::unique_ptr<EcranVirtuel>> serveurs;
    auto& serveur = serveurs[{l, h}];
    if (!serveur) serveur = std::make_unique<EcranVirtuel>(l, h, ecran(l, h));
    test::DossierTemp d;
    int n = 0;
    // The child's CPU time, which the process's own CPU column misses.
    const auto cpu_enfants = [] {
        rusage u{};
        getrusage(RUSAGE_CHILDREN, &u);
        return u.ru_utime.tv_sec * 1e3 + u.ru_utime.tv_usec / 1e3 + u.ru_stime.tv_sec * 1e3 + u.ru_stime.tv_usec / 1e3;
    };
    const double avant = cpu_enfants();
    for (auto _ : etat) {
        test::Processus scrot("/usr/bin/scrot", {"-o", "-z", (d / "ecran.png").string()},
                              {{"DISPLAY", serveur->affichage}}, d / std::to_string(++n));
        if (scrot.attendre(std::chrono::seconds(60)) != 0) {
            etat.SkipWithError(("scrot : " + scrot.sortie_erreur()).c_str());
            break;
        }
    }
    etat.counters["cpu_scrot_ms"] = (cpu_enfants() - avant) / static_cast<double>(etat.iterations());
    etat.counters["octets_png"] = static_cast<double>(std::filesystem::file_size(d / "ecran.png"));
}

void BM_EncoderPng(benchmark::State& etat) {
    const auto& image = ecran(static_cast<uint32_t>(etat.range(0)), static_cast<uint32_t>(etat.range(1)));
    size_t taille = 0;
    for (auto _ : etat) taille = encoder_png(image)->size();
    etat.counters["octets_png"] = static_cast<double>(taille);
}

// The same on one thread: the work the bands share out.
void BM_EncoderPngUneBande(benchmark::State& etat) {
    const auto& image = ecran(static_cast<uint32_t>(etat.range(0)), static_cast<uint32_t>(etat.range(1)));
    size_t taille = 0;
    for (auto _ : etat) taille = encoder_png_en_bandes(image, 1)->size();
    etat.counters["octets_png"] = static_cast<double>(taille);
}

void BM_ReduireVignette(benchmark::State& etat) {
    const auto& image = ecran(static_cast<uint32_t>(etat.range(0)), static_cast<uint32_t>(etat.range(1)));
    for (auto _ : etat) benchmark::DoNotOptimize(reduire_vignette(image));
}

}  // namespace

BENCHMARK(BM_EnregistrerCapture)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scrot)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncoderPng)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncoderPngUneBande)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReduireVignette)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
