/*
 * Turns system error codes into French messages for the user. cause_systeme places a fixed phrase
 * chosen by phrase before the standard library's message in parentheses. When the code has no
 * phrase, it falls back to the numeric code. The error_code overload handles only the generic and
 * system categories this way and passes other categories' messages through.
 */
#include "commun/cause_systeme.hpp"

#include <cerrno>

namespace pixomare {
namespace {

const char* phrase(int code) {
    switch (code) {
        case ENOSPC:
            return "le disque est plein";
        case EDQUOT:
            return "le quota de disque est atteint";
        case EFBIG:
            return "le fichier dépasse la taille permise";
        case EROFS:
            return "le disque est en lecture seule";
        case EACCES:
        // EACCES and EPERM share one phrase.
        case EPERM:
            return "accès refusé";
        case ENOENT:
            return "fichier ou dossier introuvable";
        case EEXIST:
            return "un fichier de ce nom existe déjà";
        case ENOTDIR:
            return "un élément du chemin n'est pas un dossier";
        case EISDIR:
            return "c'est un dossier";
        case EIO:
            return "erreur de lecture ou d'écriture du disque";
        case EBUSY:
        case ETXTBSY:
            return "le fichier est occupé";
        case ENAMETOOLONG:
            return "le nom est trop long";
        case EMFILE:
        case ENFILE:
            return "trop de fichiers ouverts";
        case ENOMEM:
            return "mémoire insuffisante";
        case EXDEV:
            return "le déplacement changerait de disque";
        case ENOTEMPTY:
            return "le dossier n'est pas vide";
        case ELOOP:
            return "trop de liens symboliques";
        default:
            return nullptr;
    }
}

}  // namespace

std::string cause_systeme(int code) {
    // The message comes from the generic category, so the code is read as an errno value.
    const std::string systeme = std::error_code(code, std::generic_category()).message();
    const char* p = phrase(code);
    // Example: a code with no phrase gives "erreur système {code} ({message})".
    if (!p) return "erreur système " + std::to_string(code) + " (" + systeme + ")";
    return std::string(p) + " (" + systeme + ")";
}

std::string cause_systeme(const std::error_code& e) {
    // Values in both categories go through the same errno table.
    if (e.category() == std::generic_category() || e.category() == std::system_category())
        return cause_systeme(e.value());
    // Any other category keeps its own message and gets no phrase.
    return e.message();
}

}  // namespace pixomare
