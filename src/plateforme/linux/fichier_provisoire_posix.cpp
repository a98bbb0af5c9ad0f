/*
 * Writes a file under a hidden temporary name in the target's folder and moves it into place only
 * when complete. creer makes the temporary file, ecrire appends to it, and placer syncs, closes
 * and renames it, optionally without overwriting. m_place records that nothing is left to clean
 * up: it is set once the file is placed or abandoned. Otherwise the destructor abandons, closing
 * and removing the temporary file, as does any failing write, sync, close or rename.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "plateforme/fichier_provisoire.hpp"

namespace pixomare {
namespace {

// The length of the dot plus the six characters that mkostemp puts after the name.
constexpr std::size_t SUFFIXE = 7;  // ".XXXXXX"

bool alphanumerique(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Exclusive rename; where the file system has no RENAME_NOREPLACE, a hard
// link claims the name just as atomically.
int renommer_sans_ecraser(const char* de, const char* vers) {
    if (::renameat2(AT_FDCWD, de, AT_FDCWD, vers, RENAME_NOREPLACE) == 0) return 0;
    // Falls back only when the system or file system does not support this rename. Other errors,
    // such as an existing target, are returned.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
    // link fails when vers exists, so the target is never replaced; the old name is then removed.
    if (::link(de, vers) != 0) return -1;
    ::unlink(de);
    return 0;
}

}  // namespace

std::expected<FichierProvisoire, EchecAppel> FichierProvisoire::creer(const std::filesystem::path& cible,
                                                                      unsigned mode) {
    // Uses the target's folder so the final rename stays within one file system; for example,
    // /d/photo.png gives /d/.photo.png.XXXXXX.
    std::string modele = (cible.parent_path() / ("." + cible.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(modele.data(), O_CLOEXEC);
    if (fd < 0) return std::unexpected(EchecAppel{"mkstemp", errno});
    // mkostemp creates the file with mode 0600, so the wanted mode is set here.
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        const int code = errno;
        ::close(fd);
        ::unlink(modele.c_str());
        return std::unexpected(EchecAppel{"fchmod", code});
    }
    return FichierProvisoire(cible, std::filesystem::path(modele), fd);
}

// The moved-from object ends with no descriptor and m_place set, so its destructor removes
// nothing.
FichierProvisoire::FichierProvisoire(FichierProvisoire&& autre) noexcept
    : m_cible(std::move(autre.m_cible)),
      m_provisoire(std::move(autre.m_provisoire)),
      m_fd(std::exchange(autre.m_fd, -1)),
      m_place(std::exchange(autre.m_place, true)) {}

FichierProvisoire::~FichierProvisoire() {
    if (!m_place) abandonner();
}

void FichierProvisoire::abandonner() {
    if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
    if (!m_provisoire.empty()) ::unlink(m_provisoire.c_str());
    m_place = true;
}

std::expected<void, EchecAppel> FichierProvisoire::ecrire(std::span<const std::byte> octets) {
    if (m_fd < 0) return std::unexpected(EchecAppel{"write", EBADF});
    std::size_t ecrit = 0;
    while (ecrit < octets.size()) {
        const ssize_t n = ::write(m_fd, octets.data() + ecrit, octets.size() - ecrit);
        if (n < 0) {
            // Interrupted writes retry, and partial writes continue from ecrit.
            if (errno == EINTR) continue;
            const int code = errno;
            abandonner();
            return std::unexpected(EchecAppel{"write", code});
        }
        ecrit += static_cast<std::size_t>(n);
    }
    return {};
}

std::expected<void, EchecAppel> FichierProvisoire::terminer() {
    // A closed descriptor means success if terminer already ran, and EBADF if the file was placed
    // or abandoned.
    if (m_fd < 0) return m_place ? std::unexpected(EchecAppel{"close", EBADF}) : std::expected<void, EchecAppel>{};
    if (::fsync(m_fd) != 0) {
        const int code = errno;
        abandonner();
        return std::unexpected(EchecAppel{"fsync", code});
    }
    // After a failed close the descriptor is gone either way.
    if (::close(std::exchange(m_fd, -1)) != 0) {
        const int code = errno;
        abandonner();
        return std::unexpected(EchecAppel{"close", code});
    }
    return {};
}

std::expected<void, EchecAppel> FichierProvisoire::placer(Placement placement) {
    if (m_place) return std::unexpected(EchecAppel{"rename", EBADF});
    if (auto r = terminer(); !r) return r;
    // exclusif fails if the target exists; otherwise rename replaces the target.
    const int rc = placement == Placement::exclusif ? renommer_sans_ecraser(m_provisoire.c_str(), m_cible.c_str())
                                                    : ::rename(m_provisoire.c_str(), m_cible.c_str());
    if (rc != 0) {
        const int code = errno;
        abandonner();
        return std::unexpected(EchecAppel{"rename", code});
    }
    m_place = true;
    return {};
}

// Syncs the folder so that a rename within it reaches the disk; failures are ignored.
void synchroniser_dossier(const std::filesystem::path& dossier) {
    const int fd = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::expected<void, EchecAppel> essayer_ecriture_dossier(const std::filesystem::path& dossier) {
    // The test file is never placed, so it is removed when f goes out of scope.
    auto f = FichierProvisoire::creer(dossier / "essai");
    if (!f) return std::unexpected(f.error());
    return {};
}

std::optional<std::string> cible_du_provisoire(std::string_view nom) {
    // Reverses creer's naming: ".photo.png.Ab12Cd" gives "photo.png". The minimum is a dot, one
    // name character and the suffix, and the six characters after the last dot must be ASCII
    // letters or digits.
    if (nom.size() < 1 + 1 + SUFFIXE || nom.front() != '.' || nom[nom.size() - SUFFIXE] != '.') return std::nullopt;
    for (std::size_t i = nom.size() - SUFFIXE + 1; i < nom.size(); ++i)
        if (!alphanumerique(nom[i])) return std::nullopt;
    return std::string(nom.substr(1, nom.size() - 1 - SUFFIXE));
}

}  // namespace pixomare
