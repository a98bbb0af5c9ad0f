#include "hote/ouverture_sous.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace pixomare {
namespace {

// O_NONBLOCK: a FIFO or a device must not hold the serving thread.
constexpr int DRAPEAUX = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

RefusFichier refus_de(int erreur) {
    // ELOOP: a link where none may be; EXDEV: out of the folder.
    return erreur == ELOOP || erreur == EXDEV || erreur == EACCES || erreur == EPERM ? RefusFichier::interdit
                                                                                     : RefusFichier::introuvable;
}

int ouvrir_openat2(int dossier, const std::string& relatif) {
    open_how comment{};
    comment.flags = DRAPEAUX;
    comment.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, dossier, relatif.c_str(), &comment, sizeof comment));
}

// Without openat2 (older kernels, some sandboxes): one segment at a time,
// each opened with O_NOFOLLOW from the descriptor of the one before.
int ouvrir_pas_a_pas(int dossier, std::string_view relatif) {
    int courant = -1;
    for (;;) {
        const size_t barre = relatif.find('/');
        const std::string segment(relatif.substr(0, barre));
        if (segment.empty() || segment == "." || segment == "..") {
            if (courant >= 0) ::close(courant);
            errno = EXDEV;
            return -1;
        }
        const int base = courant >= 0 ? courant : dossier;
        const bool dernier = barre == std::string_view::npos;
        const int suivant = ::openat(base, segment.c_str(),
                                     dernier ? DRAPEAUX | O_NOFOLLOW : O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int erreur = errno;
        if (courant >= 0) ::close(courant);
        if (suivant < 0) {
            // An O_PATH open of a link to a folder fails with ENOTDIR.
            errno = erreur == ENOTDIR && !dernier ? ELOOP : erreur;
            return -1;
        }
        if (dernier) return suivant;
        courant = suivant;
        relatif.remove_prefix(barre + 1);
    }
}

}  // namespace

std::expected<FichierOuvert, RefusFichier> ouvrir_sous(int dossier, const std::string& relatif, FaconOuverture facon) {
    errno = ENOSYS;
    int fd = facon == FaconOuverture::openat2 ? ouvrir_openat2(dossier, relatif) : -1;
    if (fd < 0 && (errno == ENOSYS || errno == E2BIG || errno == EPERM)) fd = ouvrir_pas_a_pas(dossier, relatif);
    if (fd < 0) return std::unexpected(refus_de(errno));
    FichierOuvert fichier(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::unexpected(RefusFichier::introuvable);
    // A second name may lie outside every granted folder.
    if (st.st_nlink != 1) return std::unexpected(RefusFichier::interdit);
    return fichier;
}

}  // namespace pixomare
