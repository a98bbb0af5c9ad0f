// Figures of the web host: command round trip from a page, start to first
// page shown, memory of the whole process tree with 1 and 4 windows.
//
// Run (Release build, on an X display or under Xvfb):
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DPIXOMARE_TESTS=ON -DPIXOMARE_BENCH=ON
//   cmake --build build-bench -j4 --target pixomare_bench_hote
//   xvfb-run -a -s "-screen 0 1920x1080x24" build-bench/bench/pixomare_bench_hote
// Figures depend on the machine's load: run it on an idle machine.
// Targets: round-trip median under 1 ms, first page under 1 s, 4 windows
// under 300 MB (PSS).
#include <glib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "contexte/application.hpp"
#include "hote/hote.hpp"
#include "plateforme/boucle.hpp"
#include "plateforme/dossiers.hpp"
#include "plateforme/environnement.hpp"

using namespace pixomare;
using Horloge = std::chrono::steady_clock;

namespace {

struct Etat {
    std::vector<std::string> pretes;
    std::optional<Json> resultats;
};

void enregistrer(Application& app, Etat& etat, std::function<void()> sur_pret = {}) {
    app.commandes().enregistrer(
        "captures_lister",
        [&etat, sur_pret](Application& a, const Arguments&, const AppelCommande& appel) -> Resultat<Reponse> {
            if (appel.arguments.contains("pret")) {
                if (sur_pret) sur_pret();
                a.runtime().poster_main([&etat, label = appel.label] { etat.pretes.push_back(label); });
            }
            return JsonOrdonne(nullptr);
        });
    app.commandes().enregistrer(
        "captures_selection_arreter",
        [](Application&, const Arguments&, const AppelCommande&) -> Resultat<Reponse> { return JsonOrdonne(nullptr); });
    app.commandes().enregistrer(
        "captures_noter", [&etat](Application& a, const Arguments&, const AppelCommande& appel) -> Resultat<Reponse> {
            a.runtime().poster_main([&etat, r = appel.arguments] { etat.resultats = r; });
            return JsonOrdonne(nullptr);
        });
}

// Runs the loop as the program does, blocking in poll, so that its
// wake-ups cost what they cost in the program; a tick bounds each wait.
bool attendre(const std::function<bool()>& fait, std::chrono::seconds delai) {
    const auto fin = Horloge::now() + delai;
    const guint tic = g_timeout_add(
        50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!fait() && Horloge::now() < fin) g_main_context_iteration(nullptr, TRUE);
    g_source_remove(tic);
    return fait();
}

OptionsFenetre fenetre(const std::string& label, const std::string& page) {
    OptionsFenetre o;
    o.label = label;
    o.page = page;
    o.largeur = 480;
    o.hauteur = 320;
    return o;
}

// PSS of this process and every descendant (the WebKit processes), in kB.
long pss_arbre(pid_t racine) {
    std::vector<pid_t> pids{racine};
    for (size_t i = 0; i < pids.size(); ++i) {
        std::ifstream enfants("/proc/" + std::to_string(pids[i]) + "/task/" + std::to_string(pids[i]) + "/children");
        for (pid_t p; enfants >> p;) pids.push_back(p);
    }
    long total = 0;
    for (pid_t p : pids) {
        std::ifstream f("/proc/" + std::to_string(p) + "/smaps_rollup");
        for (std::string ligne; std::getline(f, ligne);)
            if (ligne.rfind("Pss:", 0) == 0) total += std::stol(ligne.substr(4));
    }
    return total;
}

struct Hote {
    std::unique_ptr<BouclePrincipale> boucle = creer_boucle_principale();
    std::unique_ptr<Application> app;
    std::unique_ptr<ServicesHote> services;
    Hote() {
        app =
            std::make_unique<Application>(creer_contexte(), environnement_processus(), dossiers_du_systeme(), *boucle);
        auto h = creer_hote(*app);
        if (!h) {
            std::fprintf(stderr, "%s\n", h.error().c_str());
            std::exit(1);
        }
        services = std::move(*h);
    }
};

// Child mode: start, show one page, say so on stdout, leave.
[[noreturn]] void une_demarrage() {
    Hote h;
    Etat etat;
    enregistrer(*h.app, etat, [] {
        std::fputs("pret\n", stdout);
        std::fflush(stdout);
        ::_exit(0);
    });
    if (!h.app->fenetres()->creer(fenetre("principale", "index.html"))) ::_exit(1);
    attendre([] { return false; }, std::chrono::seconds(20));
    ::_exit(2);
}

// From fork to the child's "pret", in ms.
std::optional<double> mesurer_demarrage(const char* programme) {
    int tube[2];
    if (::pipe(tube) != 0) return std::nullopt;
    const auto t0 = Horloge::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(tube[1], 1);
        ::close(tube[0]);
        ::execl(programme, programme, "--demarrage", nullptr);
        ::_exit(127);
    }
    ::close(tube[1]);
    char tampon[16] = {};
    const ssize_t n = ::read(tube[0], tampon, sizeof tampon - 1);
    const auto t1 = Horloge::now();
    ::close(tube[0]);
    int statut = 0;
    ::waitpid(pid, &statut, 0);
    if (n <= 0 || std::strncmp(tampon, "pret", 4) != 0) return std::nullopt;
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--demarrage") == 0) une_demarrage();

    std::vector<double> demarrages;
    for (int i = 0; i < 5; ++i)
        if (auto ms = mesurer_demarrage(argv[0])) demarrages.push_back(*ms);
    std::sort(demarrages.begin(), demarrages.end());

    Hote h;
    Etat etat;
    enregistrer(*h.app, etat);
    Fenetres& fenetres = *h.app->fenetres();
    if (!fenetres.creer(fenetre("principale", "index.html#mesure")) ||
        !attendre([&] { return etat.resultats.has_value(); }, std::chrono::seconds(60))) {
        std::fputs("mesure des allers-retours impossible\n", stderr);
        return 1;
    }
    attendre([] { return false; }, std::chrono::seconds(2));
    const long pss_1 = pss_arbre(::getpid());

    for (const char* label : {"pastille", "vignettes", "epingle-1"}) fenetres.creer(fenetre(label, "index.html"));
    attendre([&] { return etat.pretes.size() >= 4; }, std::chrono::seconds(30));
    attendre([] { return false; }, std::chrono::seconds(2));
    const long pss_4 = pss_arbre(::getpid());

    const Json& r = *etat.resultats;
    std::printf("aller-retour invoke, commande en tâche : médiane %.3f ms, p90 %.3f ms\n",
                r["tache"]["mediane"].get<double>(), r["tache"]["p90"].get<double>());
    std::printf("aller-retour invoke, commande synchrone : médiane %.3f ms, p90 %.3f ms\n",
                r["synchrone"]["mediane"].get<double>(), r["synchrone"]["p90"].get<double>());
    if (!demarrages.empty())
        std::printf("démarrage jusqu'à la première page affichée : médiane %.0f ms (min %.0f, max %.0f, %zu essais)\n",
                    demarrages[demarrages.size() / 2], demarrages.front(), demarrages.back(), demarrages.size());
    std::printf("mémoire (PSS, processus et WebKit) : 1 fenêtre %.1f Mo, 4 fenêtres %.1f Mo\n", pss_1 / 1024.0,
                pss_4 / 1024.0);
    // Leaves without tearing WebKit down.
    std::fflush(stdout);
    ::_exit(0);
}
