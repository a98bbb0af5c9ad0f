// Searching and listing a library of 100,000 captures. Run from a Release build:
//   build-rel/bench/recherche_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Each figure's target is in its cible_ms column: captures_lister with an
// empty search ≤ 150 ms, a two-word prefix search ≤ 3 ms.
//
// Medians of 3, Release, on the shared 8-core machine (load 20 to 31 from
// other builds: wall times run 2 to 4 times the CPU times), wall / CPU:
//   work                                  before                 after
//   captures_lister, empty search         6611 ms / 2074 ms      3993 ms / 1864 ms   (target missed)
//   two-word search ("verz mars", 286)    15.4 ms / 3.37 ms      4.03 ms / 2.44 ms
//   two-word search, rare words (12)      1.02 ms / 0.24 ms      0.36 ms / 0.18 ms
//   the index alone for "verz mars"       -                      2.14 ms / 1.18 ms
// Before: rows read into records, then each record written as text. After:
// rows written straight from the statement into the reply text. Reading
// the ids from the index first and the rows after was tried and lost
// (9.4 ms / 4.0 ms for the two words). The earlier figures on main (3.6 s,
// 1405 ms, 6.0 ms) were taken at other loads.

#include <benchmark/benchmark.h>

#include "banc.hpp"
#include "captures/index_recherche.hpp"
#include "captures/liste_json.hpp"
#include "captures/recherche.hpp"

using namespace pixomare;

namespace {

constexpr int CAPTURES = 100'000;

// Pseudo-words: two syllables from a small set give ~4,000 distinct words,
// so each word appears in a small share of the captures.
std::string mot(uint32_t n) {
    static const char* SYLLABES[] = {"ba",  "co",  "di",  "fa",   "ge",   "hu",  "ja",  "ki",  "lo",   "mu",  "ne",
                                     "po",  "qua", "ri",  "su",   "te",   "vo",  "xa",  "ye",  "zo",   "bri", "cla",
                                     "dro", "fle", "gra", "pli",  "tru",  "spa", "sto", "vri", "chan", "mon", "par",
                                     "ter", "vil", "for", "ment", "tion", "lin", "dor", "mar", "sel",  "bol", "cur",
                                     "dan", "fin", "gal", "hor",  "jus",  "lam", "mir", "nor", "pen",  "ras", "sol",
                                     "tam", "ver", "zen", "cor",  "bas",  "mel", "tor"};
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
        static const char* APPLICATIONS[] = {"firefox", "libreoffice", "evince",   "code",
                                             "gimp",    "thunderbird", "nautilus", "terminal"};
        for (int i = 0; i < CAPTURES; ++i) {
            // Three years of captures, newest last.
            const int jour = i * 1095 / CAPTURES;
            const std::chrono::sys_days date =
                std::chrono::sys_days(std::chrono::year(2023) / 1 / 1) + std::chrono::days(jour);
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
            auto f = b.preparer(
                "INSERT INTO captures_fts (rowid, note, fenetre, application, jour, texte) VALUES (?1, '', ?2, ?3, ?4, "
                "?5)");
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

// What captures_lister builds: its whole reply text, the rows written
// straight into it. The target is shown beside the figure.
void lister(benchmark::State& etat, const std::optional<std::string>& recherche, double cible_ms) {
    auto& bib = Bibliotheque::une();
    size_t octets = 0;
    for (auto _ : etat) {
        JsonEcrit reponse;
        if (auto r = lister_captures_json(*bib.banc.app, recherche, reponse.texte); !r) {
            etat.SkipWithError(r.error().c_str());
            break;
        }
        reponse.fermer();
        octets = reponse.texte.size();
        benchmark::DoNotOptimize(reponse.texte.data());
    }
    etat.counters["octets"] = static_cast<double>(octets);
    etat.counters["cible_ms"] = cible_ms;
}

// Two word prefixes as a user types them: a title word cut short and a month.
const std::string DEUX_MOTS = mot(1234).substr(0, 4) + " mars";
const std::string DEUX_MOTS_RARES = mot(1234).substr(0, 5) + " " + mot(321).substr(0, 4);

void BM_ListerTout(benchmark::State& etat) { lister(etat, std::nullopt, 150); }
void BM_RechercheDeuxMots(benchmark::State& etat) { lister(etat, DEUX_MOTS, 3); }
void BM_RechercheDeuxMotsRares(benchmark::State& etat) { lister(etat, DEUX_MOTS_RARES, 3); }

// Where a search's time goes: the index alone (prefix expansion and the
// intersection of the two words), then the records without their text.
void BM_RechercheIndexSeul(benchmark::State& etat) {
    auto& bib = Bibliotheque::une();
    const std::string match = texte_recherche(DEUX_MOTS);
    size_t n = 0;
    for (auto _ : etat) {
        auto g = bib.banc.app->etat<AppState>().base.verrouiller();
        auto q = (*g)->preparer("SELECT rowid FROM captures_fts WHERE captures_fts MATCH ?1 ORDER BY rowid DESC");
        q->lier(1, match);
        n = 0;
        while (*q->pas()) ++n;
    }
    etat.counters["trouvees"] = static_cast<double>(n);
}
void BM_RechercheEnregistrements(benchmark::State& etat) {
    auto& bib = Bibliotheque::une();
    size_t n = 0;
    for (auto _ : etat) {
        auto r = lister_captures(*bib.banc.app, DEUX_MOTS);
        n = r->size();
        benchmark::DoNotOptimize(r->data());
    }
    etat.counters["trouvees"] = static_cast<double>(n);
}

}  // namespace

BENCHMARK(BM_ListerTout)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RechercheDeuxMots)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RechercheDeuxMotsRares)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RechercheIndexSeul)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RechercheEnregistrements)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
