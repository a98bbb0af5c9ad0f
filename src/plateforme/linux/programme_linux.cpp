/*
 * Linux side of the program services: the running file's path read from the /proc/self/exe link, a
 * new process spawned in its own session without waiting, the update platform name fixed at
 * compile time by the architecture, and an immediate exit after flushing standard output and
 * error.
 */
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "commun/cause_systeme.hpp"
#include "plateforme/programme.hpp"

extern char** environ;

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

Resultat<void> lancer_programme(const std::filesystem::path& programme, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    // posix_spawn takes char* arguments; the strings of `arguments` and `nom` stay alive until the
    // call returns.
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    const std::string nom = programme.string();
    // With no arguments given, the program's path becomes argv[0].
    if (argv.empty()) argv.push_back(const_cast<char*>(nom.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attributs;
    posix_spawnattr_init(&attributs);
    // A session of its own: it outlives this process and its signals.
    posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETSID);
    pid_t pid;
    const int rc = ::posix_spawn(&pid, nom.c_str(), nullptr, &attributs, argv.data(), environ);
    posix_spawnattr_destroy(&attributs);
    // posix_spawn returns its error number instead of setting errno.
    if (rc != 0) return Erreur(nom + " : " + cause_systeme(rc));
    return {};
}

std::string_view plateforme_maj() { return PLATEFORME; }

void terminer_processus(int code) {
    // _exit runs no atexit handlers and does not flush stdio, so the two streams are flushed here
    // first.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(code);
}

}  // namespace pixomare
