// Searching and listing a library of 100,000 captures. Run from a Release build:
//   build-rel/bench/recherche_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Target: a two-word prefix search answers in under 5 ms (median).
//
// captures_lister's whole answer over the 100,000 captures (75 MB of text),
// medians of 3 on the shared 8-core machine at load 22: written straight
// into one buffer 3.6 s, the former records-tree-text path 5.4 s.

#include <benchmark/benchmark.h>

#include "banc.hpp"
#include "captures/index_recherche.hpp"
#include "captures/recherche.hpp"
#include "compagnons/vignettes.hpp"

using namespace pixomare;

namespace {

constexpr int CAPTURES = 100'000;

// Pseudo-words: two syllables from a small set give ~4,000 distinct words,
// so each word appears in a small share of the captures.
std::string mot(uint32_t n) {
    static const char* SYLLABES[] = {"ba", "co", "di", "fa", "ge", "hu", "ja", "ki", "lo", "mu", "ne", "po", "qua", "ri", "su", "te",
                                     "vo", "xa", "ye", "zo", "bri", "cla", "dro", "fle", "gra", "pli", "tru", "spa", "sto", "vri",
                                     "chan", "mon", "par", "ter", "vil", "for", "ment", "tion", "lin", "dor", "mar", "sel", "bol",
                                     "cur", "dan", "fin", "gal", "hor", "jus", "lam", "mir", "nor", "pen", "ras", "sol", "tam",
                                     "ver", "zen", "cor", "bas", "mel", "tor"};
    constexpr uint32_t N = sizeof SYLLABES / sizeof *SYLLABES;
    std::string m = SYLLABES[n % N];
    m.append(SYLLABES[(n / N) % N]);
    if (n / (N * N)) m.append(SYLLABES[(n / (N * N)) % N]);
    return m;
}

struct Bibliotheque {
    banc::ApplicationDeBanc banc;

    Bibliotheque() {
        auto g = banc.app->etat<AppState>().base.verrouiller();
        Base& b = **g;
        auto transaction = Transaction::commencer(b);
        uint32_t graine = 7;
        const auto hasard = [&] {
            graine = graine * 1103515245u + 12345u;
            return graine >> 8;
        };
        static const char* APPLICATIONS[] = {"firefox", "libreoffice", "evince", "code", "gimp", "thunderbird", "nautilus", "terminal"};
        for (int i = 0; i < CAPTURES; ++i) {
            // Three years of captures, newest last.
            const int jour = i * 1095 / CAPTURES;
            const std::chrono::sys_days date = std::chrono::sys_days(std::chrono::year(2023) / 1 / 1) + std::chrono::days(jour);
            const std::chrono::year_month_day ymd(date);
            char cree_le[32];
            std::snprintf(cree_le, sizeof cree_le, "%04d-%02u-%02uT10:00:00", static_cast<int>(ymd.year()),
                          static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
            std::string titre, texte;
            for (int k = 0; k < 4; ++k) titre.append(k ? " " : "").append(mot(hasard() % 4000));
            for (int k = 0; k < 40; ++k) texte.append(k ? " " : "").append(mot(hasard() % 4000));
            const char* application = APPLICATIONS[hasard() % 8];
            auto c = b.preparer(
                "INSERT INTO captures (cree_le, modifie_le, fichier, largeur, hauteur, fenetre, application, texte) "
                "VALUES (?1, ?1, ?2, 1920, 1080, ?3, ?4, ?5)");
            c->lier(1, cree_le).lier(2, std::string(cree_le).substr(0, 7) + "/" + std::to_string(i) + ".png");
            c->lier(3, titre).lier(4, application).lier(5, texte);
            (void)c->executer();
            const int64_t id = b.dernier_id();
            c->reinitialiser();
            auto f = b.preparer("INSERT INTO captures_fts (rowid, note, fenetre, application, jour, texte) VALUES (?1, '', ?2, ?3, ?4, ?5)");
            f->lier(1, id).lier(2, titre).lier(3, application).lier(4, texte_jour(ymd)).lier(5, texte);
            (void)f->executer();
        }
        (void)transaction->valider();
    }

    static Bibliotheque& une() {
        static Bibliotheque b;
        return b;
    }
};

void rechercher(benchmark::State& etat, const std::string& recherche) {
    auto& bib = Bibliotheque::une();
    size_t trouvees = 0;
    for (auto _ : etat) {
        auto r = lister_captures(*bib.banc.app, recherche);
        if (!r) {
            etat.SkipWithError(r.error().c_str());
            break;
        }
        trouvees = r->size();
        benchmark::DoNotOptimize(ecrire_captures_json(*r));
    }
    etat.counters["trouvees"] = static_cast<double>(trouvees);
}

// Two word prefixes as a user types them: a title word cut short and a month.
void BM_RechercheDeuxMots(benchmark::State& etat) { rechercher(etat, mot(1234).substr(0, 4) + " " + "mars"); }
void BM_RechercheDeuxMotsRares(benchmark::State& etat) { rechercher(etat, mot(1234).substr(0, 5) + " " + mot(321).substr(0, 4)); }
void BM_ListerTout(benchmark::State& etat) { rechercher(etat, ""); }

// The listing's two halves: reading the rows under the database lock, then
// building the answer after it is released.
void BM_ListerLignesSeules(benchmark::State& etat) {
    auto& bib = Bibliotheque::une();
    for (auto _ : etat) benchmark::DoNotOptimize(lister_captures(*bib.banc.app, std::nullopt));
}
void BM_ListerReponseSeule(benchmark::State& etat) {
    auto& bib = Bibliotheque::une();
    const auto captures = *lister_captures(*bib.banc.app, std::nullopt);
    for (auto _ : etat) benchmark::DoNotOptimize(ecrire_captures_json(captures));
}

// captures_lister's whole answer text, as the pages get it: the rows
// written straight into one buffer, beside the former path (records, then
// a JSON tree, then its text).
void BM_ListerReponseComplete(benchmark::State& etat) {
    auto& bib = Bibliotheque::une();
    size_t octets = 0;
    for (auto _ : etat) {
        auto texte = lister_captures_json(*bib.banc.app, std::nullopt);
        std::string reponse;
        reponse.reserve(texte->size() + 8);
        reponse.append("{\"ok\":").append(*texte).push_back('}');
        octets = reponse.size();
        benchmark::DoNotOptimize(reponse.data());
    }
    etat.counters["octets"] = static_cast<double>(octets);
}
void BM_ListerReponseCompleteAncienne(benchmark::State& etat) {
    auto& bib = Bibliotheque::une();
    for (auto _ : etat) {
        const auto captures = *lister_captures(*bib.banc.app, std::nullopt);
        auto reponse = ecrire_json(JsonOrdonne{{"ok", ecrire_captures_json(captures)}});
        benchmark::DoNotOptimize(reponse.data());
    }
}

}  // namespace

BENCHMARK(BM_ListerReponseComplete)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListerReponseCompleteAncienne)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RechercheDeuxMots)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RechercheDeuxMotsRares)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListerTout)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListerLignesSeules)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListerReponseSeule)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
