// Text recognition of a text-heavy 1920 x 1080 screen: the program's warm
// engine, a fresh engine per image, and the `tesseract` command on the same
// PNG with the same language.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "captures/texte_image.hpp"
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

const std::filesystem::path& fichier_png() {
    static const std::filesystem::path chemin = [] {
        const auto p = std::filesystem::temp_directory_path() / ("pixomare-bench-" + std::to_string(::getpid()) + ".png");
        const ImageRgba& im = ecran();
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1920, 1080);
        uint8_t* d = cairo_image_surface_get_data(s);
        const int pas = cairo_image_surface_get_stride(s);
        for (uint32_t y = 0; y < 1080; ++y)
            for (uint32_t x = 0; x < 1920; ++x) {
                const uint8_t* p = &im.pixels[4ull * (y * 1920 + x)];
                const uint32_t v = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
                std::memcpy(d + static_cast<size_t>(y) * pas + 4ull * x, &v, 4);
            }
        cairo_surface_mark_dirty(s);
        cairo_surface_write_to_png(s, p.c_str());
        cairo_surface_destroy(s);
        return p;
    }();
    return chemin;
}

void BM_MoteurChaud(benchmark::State& etat) {
    auto lecteur = ouvrir_lecteur_texte(EnvironnementFrancais{});
    if (!lecteur) return etat.SkipWithError(lecteur.error().c_str());
    size_t caracteres = 0;
    for (auto _ : etat) {
        auto texte = lire_texte_image(**lecteur, ecran());
        if (!texte) return etat.SkipWithError(texte.error().c_str());
        caracteres = texte->size();
    }
    etat.counters["octets_lus"] = static_cast<double>(caracteres);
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
    const std::string image = fichier_png().string();
    std::vector<std::string> env_textes;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "OMP_THREAD_LIMIT=", 17) != 0) env_textes.emplace_back(*e);
    if (etat.range(0) == 1) env_textes.emplace_back("OMP_THREAD_LIMIT=1");
    std::vector<char*> envp;
    for (auto& t : env_textes) envp.push_back(t.data());
    envp.push_back(nullptr);
    std::vector<std::string> args{"tesseract", image, "stdout", "-l", "fra"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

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

}  // namespace

BENCHMARK(BM_MoteurChaud)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MoteurNeufParImage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CommandeTesseract)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (std::getenv("PIXOMARE_BENCH_GARDER_PNG") == nullptr) std::filesystem::remove(fichier_png());
    return 0;
}
