// The scrolling capture's stitching: one view matched at 1920x1080 on
// distinct and on noisy content (every row's signature differs, so the
// tolerant pass does the work), beside a plain reading of the same rules
// (shifts in ascending order, a pixel at a time, no early end against the
// best); and whole runs of the loop on a generated scrolling screen, with
// the process's peak memory. Run from a Release build:
//   build-rel/bench/raccord_defilant_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//
// Figures on the 8-core build machine, shared with other builds (load
// about 30), one view of 1920x1080 moved 243 rows:
//   row signatures of one view                          12.7 ms
//   raccorder_vue, distinct content (exact pass)         12.0 ms
//   raccorder_vue, noisy, first view (tolerant pass)     30.9 ms   plain reading 195 ms
//   raccorder_vue, noisy, last shift known               15.7 ms   plain reading 193 ms
// So the stitching keeps well within the manual way's 150 ms step. The
// tolerant pass gets there without changing its answer: shifts are tried
// nearest the last one first and a shift is given up as soon as its
// failure score cannot beat the best one's (the choice rule does not
// depend on the order), and pixels are compared four at a time.
// Whole runs, no sleeps, storing included (wall time is noisy here; the
// fake screen's drawing of every view is counted):
//   20 views of 1920x1080 (14760 rows)      4.6 s CPU, peak RSS 137 MB
//   the same on noisy content               11.7 s CPU, peak RSS 269 MB
//   3840x1080 up to the cap (20520 rows)    11.7 s CPU, peak RSS 354 MB
// (target: under 1.2 GB; the stitched image is reserved once).
// Before views were handed over instead of copied, a matched view cost
// about 250 ms here: each fresh 8 MB copy pays its page faults on this VM.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "banc.hpp"
#include "captures/defilante/boucle_defilante.hpp"
#include "captures/defilante/raccord.hpp"
#include "outils/raccord_simple.hpp"
#include "plateforme/ecran.hpp"

using namespace pixomare;

namespace {

uint64_t melanger(uint64_t h) {
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return h;
}

// Row y of a long document-like page: white, lines of grey "words" 12 rows
// high every 22 rows, a coloured band every 300 rows.
void ligne_document(uint8_t* p, uint32_t largeur, uint64_t y) {
    const bool texte = y % 22 < 12;
    const uint64_t ligne = y / 22;
    const bool bande = (y / 300) % 2 == 1 && y % 300 < 40;
    for (uint32_t x = 0; x < largeur; ++x) {
        uint8_t v = 250;
        if (texte) {
            const uint64_t mot = melanger(ligne * 977 + x / 48);
            if (x % 48 < 8 + mot % 36 && (melanger(y * 1315423911ull + x) % 3 == 0))
                v = static_cast<uint8_t>(mot % 120);
        }
        p[4 * x] = bande ? 60 : v;
        p[4 * x + 1] = bande ? static_cast<uint8_t>(120 + y % 40) : v;
        p[4 * x + 2] = v;
        p[4 * x + 3] = 255;
    }
}

ImageRgba vue(uint32_t largeur, uint32_t hauteur, uint64_t debut, int bruit = 0, uint32_t graine = 0) {
    ImageRgba i{largeur, hauteur, std::vector<uint8_t>(4ull * largeur * hauteur)};
    for (uint32_t y = 0; y < hauteur; ++y) ligne_document(&i.pixels[4ull * y * largeur], largeur, debut + y);
    if (bruit > 0) {
        uint32_t x = graine * 2654435761u + 1;
        for (size_t k = 0; k < i.pixels.size(); ++k) {
            x = x * 1664525u + 1013904223u;
            const int d = static_cast<int>((x >> 16) % (2 * bruit + 1)) - bruit;
            if (k % 4 != 3) i.pixels[k] = static_cast<uint8_t>(std::clamp(int{i.pixels[k]} + d, 0, 255));
        }
    }
    return i;
}

constexpr uint32_t L = 1920, H = 1080, DECALAGE = 243;

struct CasVue {
    Raccord raccord;
    ImageRgba suivante;
};

CasVue cas_vue(int bruit, bool decalage_connu) {
    CasVue c{creer_raccord(vue(L, H, 1000, bruit, 1), 0), vue(L, H, 1000 + DECALAGE, bruit, 2)};
    if (decalage_connu) {
        c.raccord.decalage_connu = true;
        c.raccord.decalage = DECALAGE;
    }
    return c;
}

void raccorder(benchmark::State& state, int bruit, bool connu) {
    CasVue c = cas_vue(bruit, connu);
    for (auto _ : state) {
        state.PauseTiming();
        // As in a run: room reserved, the copied view handed over.
        Raccord r = c.raccord;
        r.pixels.reserve(r.pixels.size() * 2);
        ImageRgba v = c.suivante;
        state.ResumeTiming();
        const ClasseVue classe = raccorder_vue(r, std::move(v));
        if (classe != ClasseVue::ajoutee || r.decalage != DECALAGE) state.SkipWithError("décalage manqué");
        benchmark::DoNotOptimize(r.pixels.data());
    }
}

void lecture(benchmark::State& state, int bruit, bool connu) {
    CasVue c = cas_vue(bruit, connu);
    for (auto _ : state) {
        const auto s = test::lecture_simple(c.raccord, c.suivante);
        if (s != std::optional<uint32_t>(DECALAGE)) state.SkipWithError("décalage manqué");
    }
}

void BM_Signatures(benchmark::State& state) {
    const ImageRgba v = vue(L, H, 0);
    for (auto _ : state) benchmark::DoNotOptimize(signatures_lignes(v).signatures.data());
}
BENCHMARK(BM_Signatures)->Unit(benchmark::kMillisecond);

void BM_Raccorder_Distinct(benchmark::State& s) { raccorder(s, 0, false); }
void BM_Raccorder_Bruit_PremiereVue(benchmark::State& s) { raccorder(s, 20, false); }
void BM_Raccorder_Bruit_DecalageConnu(benchmark::State& s) { raccorder(s, 20, true); }
void BM_LectureSimple_Bruit_PremiereVue(benchmark::State& s) { lecture(s, 20, false); }
void BM_LectureSimple_Bruit_DecalageConnu(benchmark::State& s) { lecture(s, 20, true); }
BENCHMARK(BM_Raccorder_Distinct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raccorder_Bruit_PremiereVue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raccorder_Bruit_DecalageConnu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LectureSimple_Bruit_PremiereVue)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LectureSimple_Bruit_DecalageConnu)->Unit(benchmark::kMillisecond)->Iterations(2);

// A monitor whose zone shows the generated page, scrolled by the wheel.
class PageDefilante final : public Moniteurs, public Ecran {
public:
    // `arret` is set once `vues` views were copied (0: never).
    PageDefilante(uint32_t l, uint32_t h, int bruit, uint32_t vues, std::shared_ptr<std::atomic<bool>> arret)
        : m_l(l), m_h(h), m_bruit(bruit), m_vues(vues), m_arret(std::move(arret)) {}
    Resultat<std::vector<Moniteur>> moniteurs() override {
        return std::vector<Moniteur>{{"banc", 0, 0, m_l, m_h, 1.0, true}};
    }
    Resultat<PointEcran> position_curseur() override { return PointEcran{1, 1}; }
    Resultat<void> deplacer_curseur(int32_t, int32_t) override { return {}; }
    Resultat<EtatPointeur> etat_pointeur() override { return EtatPointeur{{double(m_l / 2), double(m_h / 2)}, false}; }
    Resultat<void> tourner_molette(AxeMolette, int32_t q) override {
        m_position += static_cast<uint64_t>(std::abs(q)) * 3;  // 720 rows for two notches
        return {};
    }
    Resultat<ImageRgba> copier(const ZoneEcran& z) override {
        if (++m_copies == m_vues) m_arret->store(true);
        return vue(z.largeur, z.hauteur, m_position, m_bruit, m_copies);
    }
    uint64_t fenetre_premier_plan() override { return 0; }
    DescriptionFenetre decrire_fenetre(uint64_t) override { return {}; }

private:
    uint32_t m_l, m_h;
    int m_bruit;
    uint32_t m_vues;
    std::shared_ptr<std::atomic<bool>> m_arret;
    uint64_t m_position = 0;
    uint32_t m_copies = 0;
};

long rss_max_mo() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// The whole loop with no sleeps (the fake screen drawing each view is
// counted too), the stitched capture stored as a real PNG with its rows:
// 20 views, or up to the 20000-row cap.
void capture_entiere(benchmark::State& state, uint32_t largeur, int bruit, uint32_t vues) {
    for (auto _ : state) {
        banc::ApplicationDeBanc b;
        auto arret = std::make_shared<std::atomic<bool>>(false);
        PageDefilante page(largeur, H, bruit, vues, arret);
        b.app->definir_ecran(page, page);
        b.app->etats().enregistrer<HorlogeDefilement>(HorlogeDefilement{
            [] { return std::chrono::steady_clock::time_point{}; }, [](std::chrono::milliseconds) {}});
        SelectionEnCours s;
        s.provenance = {"banc", "", "", 1.0};
        s.largeur = largeur, s.hauteur = H;
        s.rectangle = RectanglePris{0, 0, 0, 0, largeur, H};
        **b.app->etat<EtatCaptures>().selection.verrouiller() = std::move(s);
        const auto debut = std::chrono::steady_clock::now();
        auto r = boucle_capture_defilante(*b.app, *lire_facon("bas"), arret);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count());
        if (!r || !r->capture) {
            state.SkipWithError(r ? "rien n'a défilé" : r.error().c_str());
            break;
        }
        state.counters["hauteur"] = r->capture->hauteur;
    }
    state.counters["rss_max_mo"] = static_cast<double>(rss_max_mo());
}

void BM_CaptureEntiere_20Vues(benchmark::State& s) { capture_entiere(s, 1920, 0, 20); }
void BM_CaptureEntiere_20Vues_Bruit(benchmark::State& s) { capture_entiere(s, 1920, 20, 20); }
// Last: the process's peak memory is then this run's.
void BM_CaptureEntiere_3840_20000(benchmark::State& s) { capture_entiere(s, 3840, 0, 0); }
BENCHMARK(BM_CaptureEntiere_20Vues)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_CaptureEntiere_20Vues_Bruit)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_CaptureEntiere_3840_20000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
