// Text recognition: a text-heavy 1920 x 1080 screen (two columns of 55
// lines of French at 15 px) and a screen of light words on dark and
// coloured buttons, read by the program's warm recogniser on one engine and
// on every core, by a fresh recogniser per image and by the `tesseract`
// command on the same PNG with the same language; then the text of a
// 600 x 200 zone (`captures_selection_texte`) with and without the warm
// recogniser.
//
// 17 December 2026, 8 cores at load 27-36 (see bench/lecture_texte.md):
//   dense screen   one engine 4996 ms | 8 engines 3735 ms | command 4456 ms
//                  (before: one engine 3130 ms vs command 3772 ms)
//   buttons        229 ms, 0 of 15 words missing | command 7 missing
//                  (before: the 7 button words missing)
//   zone 600x200   warm 202 ms | models loaded per read 539 ms
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "banc.hpp"
#include "captures/etat_captures.hpp"
#include "captures/lecteur_chaud.hpp"
#include "captures/lecture_texte.hpp"
#include "captures/texte_image.hpp"
#include "captures/texte_zone.hpp"
#include "outils/rendu_texte.hpp"
#include "plateforme/environnement.hpp"

extern char** environ;

using namespace pixomare;

namespace {

class EnvironnementFrancais final : public Environnement {
public:
    std::optional<std::string> lire(std::string_view nom) const override {
        if (nom == "LANG") return "fr_FR.UTF-8";
        return std::nullopt;
    }
    void ecrire(std::string_view, std::string_view) override {}
};

constexpr const char* PARAGRAPHE =
    "La réunion de lundi a permis de préciser le calendrier des livraisons.\n"
    "Les équipes présenteront leurs résultats avant la fin du trimestre,\n"
    "et chaque service recevra un résumé détaillé des décisions prises.\n"
    "Merci de vérifier les chiffres du tableau joint avant vendredi midi.\n"
    "Prochaine étape : valider le budget et réserver la salle du conseil.\n";

const ImageRgba& ecran() {
    static const ImageRgba image = [] {
        std::string colonne;
        for (int i = 0; i < 11; ++i) colonne += PARAGRAPHE;
        // Two columns of 55 lines at 15 px, as a document or a chat fills a screen.
        ImageRgba gauche = test::ecran_de_texte(colonne, 15, 1920, 1080, 40, 30);
        const ImageRgba droite = test::ecran_de_texte(colonne, 15, 960, 1080, 0, 30);
        for (uint32_t y = 0; y < 1080; ++y)
            std::memcpy(&gauche.pixels[4ull * (y * 1920 + 990)], &droite.pixels[4ull * y * 960], 4ull * 900);
        return gauche;
    }();
    return image;
}

std::filesystem::path ecrire_png(const ImageRgba& im, const char* nom) {
    const auto p =
        std::filesystem::temp_directory_path() / ("pixomare-bench-" + std::to_string(::getpid()) + "-" + nom + ".png");
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(im.largeur), static_cast<int>(im.hauteur));
    uint8_t* d = cairo_image_surface_get_data(s);
    const int pas = cairo_image_surface_get_stride(s);
    for (uint32_t y = 0; y < im.hauteur; ++y)
        for (uint32_t x = 0; x < im.largeur; ++x) {
            const uint8_t* p = &im.pixels[4ull * (y * im.largeur + x)];
            const uint32_t v = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
            std::memcpy(d + static_cast<size_t>(y) * pas + 4ull * x, &v, 4);
        }
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, p.c_str());
    cairo_surface_destroy(s);
    return p;
}

const std::filesystem::path& fichier_png() {
    static const std::filesystem::path chemin = ecrire_png(ecran(), "ecran");
    return chemin;
}

const ImageRgba& boutons() {
    static const ImageRgba image = test::ecran_de_boutons().image;
    return image;
}

const std::filesystem::path& fichier_boutons() {
    static const std::filesystem::path chemin = ecrire_png(boutons(), "boutons");
    return chemin;
}

std::vector<char*> pointeurs(std::vector<std::string>& textes) {
    std::vector<char*> v;
    for (auto& t : textes) v.push_back(t.data());
    v.push_back(nullptr);
    return v;
}

// The environment with OMP_THREAD_LIMIT=1 when `un_fil`, without it otherwise.
std::vector<std::string> environnement_commande(bool un_fil) {
    std::vector<std::string> env_textes;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "OMP_THREAD_LIMIT=", 17) != 0) env_textes.emplace_back(*e);
    if (un_fil) env_textes.emplace_back("OMP_THREAD_LIMIT=1");
    return env_textes;
}

// What `tesseract image stdout -l fra` prints.
std::string sortie_commande(const std::filesystem::path& image) {
    int tube[2];
    if (::pipe(tube) != 0) return {};
    std::vector<std::string> args{"tesseract", image.string(), "stdout", "-l", "fra"};
    auto env_textes = environnement_commande(true);
    auto argv = pointeurs(args);
    auto envp = pointeurs(env_textes);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, tube[1], 1);
    posix_spawn_file_actions_addclose(&actions, tube[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int r = posix_spawnp(&pid, "tesseract", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(tube[1]);
    std::string sortie;
    if (r == 0) {
        char tampon[4096];
        ssize_t n;
        while ((n = ::read(tube[0], tampon, sizeof tampon)) > 0) sortie.append(tampon, static_cast<size_t>(n));
        int statut = 0;
        ::waitpid(pid, &statut, 0);
    }
    ::close(tube[0]);
    return sortie;
}

// The words of a text, without the punctuation around them.
std::multiset<std::string> mots(const std::string& texte) {
    std::multiset<std::string> m;
    size_t i = 0;
    while (i < texte.size()) {
        const size_t fin = std::min(texte.find_first_of(" \n", i), texte.size());
        std::string mot = texte.substr(i, fin - i);
        while (!mot.empty() && std::strchr(".,:;!?", mot.back())) mot.pop_back();
        if (!mot.empty()) m.insert(mot);
        i = fin + 1;
    }
    return m;
}

// How many of the screen's words (counted with their repeats) a text lacks.
double mots_manquants(const std::multiset<std::string>& attendus, const std::string& texte) {
    const auto lus = mots(texte);
    double n = 0;
    for (auto it = attendus.begin(); it != attendus.end(); it = attendus.upper_bound(*it)) {
        const size_t voulus = attendus.count(*it), trouves = lus.count(*it);
        if (trouves < voulus) n += static_cast<double>(voulus - trouves);
    }
    return n;
}

// Processor time of every thread of the process.
double temps_processeur_ms() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

const ImageRgba& image_du_cas(int cas) { return cas == 0 ? ecran() : boutons(); }
const std::filesystem::path& png_du_cas(int cas) { return cas == 0 ? fichier_png() : fichier_boutons(); }

// The words drawn on the screen.
std::multiset<std::string> mots_du_cas(int cas) {
    if (cas == 1) {
        const auto e = test::ecran_de_boutons();
        return std::multiset<std::string>(e.mots.begin(), e.mots.end());
    }
    std::string colonne;
    for (int i = 0; i < 22; ++i) colonne += PARAGRAPHE;
    return mots(colonne);
}

// The screen's words that the command does not find, read once.
double manquants_commande(int cas) {
    static std::map<int, double> n;
    if (!n.count(cas)) n[cas] = mots_manquants(mots_du_cas(cas), sortie_commande(png_du_cas(cas)));
    return n[cas];
}

// Arguments: the screen (0: dense text, 1: buttons) and the engines a
// reading may use (1: the whole page on one engine).
void BM_MoteurChaud(benchmark::State& etat) {
    auto lecteur = ouvrir_lecteur_texte(EnvironnementFrancais{});
    if (!lecteur) return etat.SkipWithError(lecteur.error().c_str());
    const auto moteurs = static_cast<uint32_t>(etat.range(1));
    const ImageRgba& image = image_du_cas(static_cast<int>(etat.range(0)));
    // The engines a parallel reading adds are made on its first use.
    if (auto r = lire_texte_image(**lecteur, image, moteurs); !r) return etat.SkipWithError(r.error().c_str());
    std::string texte;
    const double cpu_avant = temps_processeur_ms();
    for (auto _ : etat) {
        auto r = lire_texte_image(**lecteur, image, moteurs);
        if (!r) return etat.SkipWithError(r.error().c_str());
        texte = std::move(*r);
    }
    etat.counters["cpu_tous_fils_ms"] = (temps_processeur_ms() - cpu_avant) / static_cast<double>(etat.iterations());
    etat.counters["octets_lus"] = static_cast<double>(texte.size());
    const int cas = static_cast<int>(etat.range(0));
    etat.counters["mots_manquants"] = mots_manquants(mots_du_cas(cas), texte);
    etat.counters["mots_manquants_commande"] = manquants_commande(cas);
}

void BM_MoteurNeufParImage(benchmark::State& etat) {
    for (auto _ : etat) {
        auto lecteur = ouvrir_lecteur_texte(EnvironnementFrancais{});
        if (!lecteur) return etat.SkipWithError(lecteur.error().c_str());
        auto texte = lire_texte_image(**lecteur, ecran());
        if (!texte) return etat.SkipWithError(texte.error().c_str());
    }
}

// `tesseract image stdout -l fra`, its output thrown away. An argument of 1
// limits its OpenMP threads to one, as the program's engine runs.
void BM_CommandeTesseract(benchmark::State& etat) {
    auto env_textes = environnement_commande(etat.range(0) == 1);
    std::vector<std::string> args{"tesseract", fichier_png().string(), "stdout", "-l", "fra"};
    auto envp = pointeurs(env_textes);
    auto argv = pointeurs(args);

    for (auto _ : etat) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int r = posix_spawnp(&pid, "tesseract", &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (r != 0) return etat.SkipWithError("tesseract introuvable (paquet tesseract-ocr)");
        int statut = 0;
        ::waitpid(pid, &statut, 0);
        if (!WIFEXITED(statut) || WEXITSTATUS(statut) != 0) return etat.SkipWithError("tesseract a échoué");
    }
}

// `captures_selection_texte` on a 600 x 200 zone of text, from the call to
// the text on the clipboard (stored capture included). Argument 1: the warm
// recogniser the program keeps; 0: none registered, so each reading opens
// its own, as every reading did before.
void BM_TexteZone(benchmark::State& etat) {
    banc::ApplicationDeBanc b;
    b.env.variables["LANG"] = "fr_FR.UTF-8";
    if (etat.range(0) == 1) {
        preparer_lecture_texte(*b.app);
        if (auto r = b.app->etat<LecteurTexteChaud>().obtenir(); !r) return etat.SkipWithError(r.error().c_str());
    }
    auto zone = std::make_shared<const ImageRgba>(
        test::ecran_de_texte("Compte rendu de la réunion du conseil\nOrdre du jour : budget, calendrier\n"
                             "Les décisions seront envoyées vendredi.\nMerci de relire le tableau joint.\n"
                             "Prochaine séance : jeudi à dix heures.\nSalle du premier étage, bâtiment B.\n"
                             "Contact : secrétariat de direction.\n",
                             16, 600, 200, 12, 12));
    uint32_t trace = 0;
    auto& captures = b.app->etat<EtatCaptures>();
    for (auto _ : etat) {
        etat.PauseTiming();
        SelectionEnCours s;
        s.image = zone;
        s.dernier_trace = ++trace;
        s.largeur = 1920;
        s.hauteur = 1080;
        **captures.selection.verrouiller() = std::move(s);
        etat.ResumeTiming();
        auto r = lire_texte_selection(*b.app, trace);
        if (!r) return etat.SkipWithError(r.error().c_str());
    }
    etat.counters["octets_copies"] = static_cast<double>(b.presse_papiers.contenu().texte.value_or("").size());
}

}  // namespace

BENCHMARK(BM_MoteurChaud)
    ->Args({0, 1})
    ->Args({0, static_cast<int64_t>(std::max(1u, std::thread::hardware_concurrency()))})
    ->Args({1, 1})
    ->Args({1, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_MoteurNeufParImage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CommandeTesseract)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TexteZone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (std::getenv("PIXOMARE_BENCH_GARDER_PNG") == nullptr) {
        std::filesystem::remove(fichier_png());
        std::filesystem::remove(fichier_boutons());
    }
    return 0;
}
