#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "plateforme/programme.hpp"

namespace pixomare {
namespace {

#if defined(__x86_64__)
constexpr std::string_view PLATEFORME = "linux-x86_64";
#elif defined(__aarch64__)
constexpr std::string_view PLATEFORME = "linux-aarch64";
#elif defined(__i386__)
constexpr std::string_view PLATEFORME = "linux-i686";
#elif defined(__arm__)
constexpr std::string_view PLATEFORME = "linux-armv7";
#else
#error "architecture sans nom de plateforme pour les mises à jour"
#endif

}  // namespace

Resultat<std::filesystem::path> chemin_programme() {
    std::error_code e;
    auto chemin = std::filesystem::read_symlink("/proc/self/exe", e);
    if (e) return Erreur(e.message());
    return chemin;
}

std::string_view plateforme_maj() { return PLATEFORME; }

void terminer_processus(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(code);
}

}  // namespace pixomare
