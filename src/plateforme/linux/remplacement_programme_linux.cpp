#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "plateforme/remplacement_programme.hpp"

namespace pixomare {
namespace {

std::unexpected<std::string> erreur_systeme(std::string_view appel, int code) {
    return Erreur(std::string(appel) + " : " + std::strerror(code));
}

}  // namespace

Resultat<void> remplacer_programme(const std::filesystem::path& cible, std::span<const uint8_t> octets) {
    struct stat infos {};
    if (::stat(cible.c_str(), &infos) != 0) return erreur_systeme(cible.string(), errno);
    if (!S_ISREG(infos.st_mode)) return Erreur(cible.string() + " n'est pas un fichier");

    std::string modele = (cible.parent_path() / ("." + cible.filename().string() + ".maj-XXXXXX")).string();
    const int fd = ::mkstemp(modele.data());
    if (fd < 0) return erreur_systeme(cible.parent_path().string(), errno);
    auto echouer = [&](std::string_view appel, int code) {
        ::close(fd);
        ::unlink(modele.c_str());
        return erreur_systeme(appel, code);
    };
    size_t ecrit = 0;
    while (ecrit < octets.size()) {
        const ssize_t n = ::write(fd, octets.data() + ecrit, octets.size() - ecrit);
        if (n < 0) {
            if (errno == EINTR) continue;
            return echouer("écriture", errno);
        }
        ecrit += static_cast<size_t>(n);
    }
    if (::fchmod(fd, infos.st_mode & 07777) != 0) return echouer("fchmod", errno);
    if (::fsync(fd) != 0) return echouer("fsync", errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(modele.c_str());
        return erreur_systeme("close", code);
    }
    if (::rename(modele.c_str(), cible.c_str()) != 0) {
        const int code = errno;
        ::unlink(modele.c_str());
        return erreur_systeme("rename", code);
    }
    // The rename itself reaches the disk with its folder.
    const int dossier = ::open(cible.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dossier >= 0) {
        ::fsync(dossier);
        ::close(dossier);
    }
    return {};
}

}  // namespace pixomare
