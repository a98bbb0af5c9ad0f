#include "plateforme/linux/remplacement_fichier.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace pixomare {

std::expected<void, EchecAppel> remplacer_fichier(const std::filesystem::path& cible, std::span<const std::byte> octets,
                                                  mode_t mode, bool synchroniser_dossier) {
    std::string modele = (cible.parent_path() / ("." + cible.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(modele.data());
    if (fd < 0) return std::unexpected(EchecAppel{"mkstemp", errno});
    auto echouer = [&](const char* appel, int code) -> std::expected<void, EchecAppel> {
        ::close(fd);
        ::unlink(modele.c_str());
        return std::unexpected(EchecAppel{appel, code});
    };
    size_t ecrit = 0;
    while (ecrit < octets.size()) {
        const ssize_t n = ::write(fd, octets.data() + ecrit, octets.size() - ecrit);
        if (n < 0) {
            if (errno == EINTR) continue;
            return echouer("write", errno);
        }
        ecrit += static_cast<size_t>(n);
    }
    if (::fchmod(fd, mode) != 0) return echouer("fchmod", errno);
    if (::fsync(fd) != 0) return echouer("fsync", errno);
    // After a failed close the descriptor is gone either way: only unlink.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(modele.c_str());
        return std::unexpected(EchecAppel{"close", code});
    }
    if (::rename(modele.c_str(), cible.c_str()) != 0) {
        const int code = errno;
        ::unlink(modele.c_str());
        return std::unexpected(EchecAppel{"rename", code});
    }
    if (synchroniser_dossier) {
        const int dossier = ::open(cible.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dossier >= 0) {
            ::fsync(dossier);
            ::close(dossier);
        }
    }
    return {};
}

}  // namespace pixomare
