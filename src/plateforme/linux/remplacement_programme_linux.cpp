/*
 * Replaces a program file with new bytes through remplacer_fichier, keeping the old file's
 * permission bits and syncing its folder, and turns a failed call into a French message naming
 * either the folder, the path or the step that failed.
 */
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "commun/cause_systeme.hpp"
#include "plateforme/linux/remplacement_fichier.hpp"
#include "plateforme/remplacement_programme.hpp"

namespace pixomare {
namespace {

std::unexpected<std::string> erreur_systeme(std::string_view appel, int code) {
    return Erreur(std::string(appel) + " : " + cause_systeme(code));
}

}  // namespace

Resultat<void> remplacer_programme(const std::filesystem::path& cible, std::span<const uint8_t> octets) {
    struct stat infos {};
    // stat follows symbolic links, so the checks below apply to the file a link points to.
    if (::stat(cible.c_str(), &infos) != 0) return erreur_systeme(cible.string(), errno);
    if (!S_ISREG(infos.st_mode)) return Erreur(cible.string() + " n'est pas un fichier");

    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits.
    const auto r = remplacer_fichier(cible, std::as_bytes(octets), infos.st_mode & 07777, true);
    if (!r) {
        const std::string_view appel = r.error().appel;
        // The new file could not be made in the program's folder.
        if (appel == "mkstemp") return erreur_systeme(cible.parent_path().string(), r.error().code);
        return erreur_systeme(appel == "write" ? "écriture" : appel, r.error().code);
    }
    return {};
}

}  // namespace pixomare
