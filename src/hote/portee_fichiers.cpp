/*
 * Serves files from folders granted at run time. decoder_chemin_url turns an URL path into a plain
 * absolute path. PorteeFichiers::ouvrir matches that path against the granted roots and opens it
 * through ouvrir_sous. repondre_fichier then builds the status, headers and byte range of one GET
 * or HEAD answer. FichierOuvert owns each descriptor, so every early return closes it, and the
 * roots sit behind a lock shared by the granting and reading threads.
 */
#include "hote/portee_fichiers.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <system_error>
#include <utility>

#include "hote/ouverture_sous.hpp"
#include "hote/plage.hpp"

namespace pixomare {
namespace {

// Value of one hex digit in either case, or -1 so that a malformed escape is refused.
int valeur_hexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Below the root with a separator boundary: "/a/Pixomare" holds
// "/a/Pixomare/x" but not "/a/Pixomare2/x".
bool est_sous(const std::string& racine, const std::string& chemin) {
    // The filesystem root holds every absolute path except "/" itself.
    if (racine == "/") return chemin.size() > 1 && chemin.front() == '/';
    // Requires at least one character after the separator, so a root is never below itself.
    return chemin.size() > racine.size() + 1 && chemin.compare(0, racine.size(), racine) == 0 &&
           chemin[racine.size()] == '/';
}

}  // namespace

std::expected<std::string, RefusFichier> decoder_chemin_url(std::string_view brut) {
    if (brut.empty() || brut.front() != '/') return std::unexpected(RefusFichier::invalide);
    std::string decode;
    decode.reserve(brut.size());
    std::string segment;
    // Appends a finished segment. An empty one (from "//" or a trailing "/"), "." or ".." fails,
    // so the decoded path cannot climb out of what it shows.
    auto fermer_segment = [&]() -> bool {
        if (segment.empty() || segment == "." || segment == "..") return false;
        decode += '/';
        decode += segment;
        segment.clear();
        return true;
    };
    for (size_t i = 1; i < brut.size(); ++i) {
        char c = brut[i];
        if (c == '/') {
            if (!fermer_segment()) return std::unexpected(RefusFichier::invalide);
            continue;
        }
        if (c == '%') {
            // Needs two characters after '%': for "/a%2" (size 4), i is 2 and i + 2 = 4 >= 4, so
            // it is refused.
            if (i + 2 >= brut.size()) return std::unexpected(RefusFichier::invalide);
            const int h = valeur_hexa(brut[i + 1]), l = valeur_hexa(brut[i + 2]);
            if (h < 0 || l < 0) return std::unexpected(RefusFichier::invalide);
            c = static_cast<char>(h * 16 + l);
            i += 2;
            // Checked after decoding so that %2F cannot split a segment; the NUL check below
            // catches both a raw NUL and %00.
            if (c == '/') return std::unexpected(RefusFichier::invalide);
        }
        if (c == '\0') return std::unexpected(RefusFichier::invalide);
        segment += c;
    }
    // Closes the last segment; a path ending in '/' leaves it empty and is refused, as is "/"
    // alone.
    if (!fermer_segment()) return std::unexpected(RefusFichier::invalide);
    return decode;
}

std::string_view type_mime(const std::filesystem::path& chemin) {
    std::string ext = chemin.extension().string();
    // Lowercased so that "PHOTO.JPG" maps like ".jpg"; any unlisted extension falls to
    // application/octet-stream.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    static constexpr std::pair<std::string_view, std::string_view> TYPES[] = {
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".bmp", "image/bmp"},
        {".mp4", "video/mp4"},
        {".m4v", "video/mp4"},
        {".webm", "video/webm"},
        {".json", "application/json"},
        {".txt", "text/plain; charset=utf-8"},
        {".html", "text/html; charset=utf-8"},
    };
    for (const auto& [e, t] : TYPES)
        if (ext == e) return t;
    return "application/octet-stream";
}

void PorteeFichiers::autoriser_dossier(const std::filesystem::path& dossier) {
    // An empty or relative folder is ignored without error, as is a grant made when verrouiller
    // gives nothing.
    if (dossier.empty() || !dossier.is_absolute()) return;
    auto g = m_racines.verrouiller();
    if (!g) return;
    auto normal = dossier.lexically_normal();
    // lexically_normal keeps a trailing slash ("/a/b/" has an empty filename). Dropping it makes
    // "/a/b/" and "/a/b" one entry, while "/" stays "/".
    if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
    if (std::find((*g)->begin(), (*g)->end(), normal) == (*g)->end()) (*g)->push_back(normal);
}

std::expected<FichierOuvert, RefusFichier> PorteeFichiers::ouvrir(const std::string& chemin) const {
    std::vector<std::filesystem::path> racines;
    {
        auto g = m_racines.verrouiller();
        if (!g) return std::unexpected(RefusFichier::interdit);
        // Copies the roots so the lock is not held during canonical() and the opens.
        racines = **g;
    }
    for (const auto& r : racines) {
        // The granted folder's own links are resolved now, not at grant
        // time: it may be created later, or be a link to somewhere else.
        std::error_code e;
        const auto reelle = std::filesystem::canonical(r, e);
        // Tries the resolved path first, then the folder as granted; a failed canonical yields an
        // empty string, which is skipped.
        for (const std::string& racine : {e ? std::string() : reelle.string(), r.string()}) {
            if (racine.empty() || !est_sous(racine, chemin)) continue;
            // For root "/a" and chemin "/a/b/c.png", relatif is "b/c.png"; for root "/", only the
            // leading slash is dropped.
            const std::string relatif = chemin.substr(racine == "/" ? 1 : racine.size() + 1);
            const int dossier = ::open(racine.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            // The first matching root decides: failing to open it ends the search instead of
            // trying later roots.
            if (dossier < 0) return std::unexpected(RefusFichier::introuvable);
            // Closes the folder descriptor once ouvrir_sous returns; the opened file has its own
            // descriptor.
            FichierOuvert garde_dossier(dossier);
            return ouvrir_sous(dossier, relatif);
        }
    }
    // A path below no granted folder is forbidden, not missing.
    return std::unexpected(RefusFichier::interdit);
}

FichierOuvert::FichierOuvert(FichierOuvert&& autre) noexcept : m_fd(std::exchange(autre.m_fd, -1)) {}

// Closes the descriptor this object held before taking the other's; a self-move changes nothing.
FichierOuvert& FichierOuvert::operator=(FichierOuvert&& autre) noexcept {
    if (this != &autre) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(autre.m_fd, -1);
    }
    return *this;
}

FichierOuvert::~FichierOuvert() {
    if (m_fd >= 0) ::close(m_fd);
}

// After liberer the destructor closes nothing, and the caller owns the returned descriptor.
int FichierOuvert::liberer() { return std::exchange(m_fd, -1); }

const char* raison_statut(int statut) {
    switch (statut) {
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 416:
            return "Range Not Satisfiable";
        default:
            // Any other status, including ReponseFichier's initial 500, reads as Internal Server
            // Error.
            return "Internal Server Error";
    }
}

ReponseFichier repondre_fichier(const PorteeFichiers& portee, std::string_view methode, std::string_view chemin_url,
                                std::optional<std::string_view> entete_plage) {
    ReponseFichier r;
    const bool tete = methode == "HEAD";
    // Other methods get 405 with an Allow header and no file.
    if (methode != "GET" && !tete) {
        r.statut = 405;
        r.entetes.emplace_back("Allow", "GET, HEAD");
        return r;
    }
    // Maps a refusal to 400, 403 or 404 and moves r out as the answer.
    auto refus = [&r](RefusFichier f) {
        r.statut = f == RefusFichier::invalide ? 400 : f == RefusFichier::interdit ? 403 : 404;
        return std::move(r);
    };
    const auto decode = decoder_chemin_url(chemin_url);
    if (!decode) return refus(decode.error());
    auto fichier = portee.ouvrir(*decode);
    if (!fichier) return refus(fichier.error());
    struct stat st {};
    // Size taken from the opened descriptor, not the path, so it matches the bytes that will be
    // read.
    if (::fstat(fichier->fd(), &st) != 0) return refus(RefusFichier::introuvable);
    const uint64_t taille = static_cast<uint64_t>(st.st_size);
    r.fichier = std::move(*fichier);
    // The type comes from the decoded path's extension.
    r.entetes.emplace_back("Content-Type", std::string(type_mime(*decode)));
    r.entetes.emplace_back("Accept-Ranges", "bytes");
    r.entetes.emplace_back("X-Content-Type-Options", "nosniff");

    const auto plage = lire_plage(entete_plage, taille);
    switch (plage.genre) {
        case PlageDemandee::Genre::insatisfiable:
            r.statut = 416;
            r.entetes.emplace_back("Content-Range", "bytes */" + std::to_string(taille));
            // A 416 answer carries no body, so the file is closed at once.
            r.fichier = FichierOuvert();
            return r;
        case PlageDemandee::Genre::partielle:
            r.statut = 206;
            r.debut = plage.plage.debut;
            // Inclusive length: the range 700-999 gives 300 bytes.
            r.longueur = plage.plage.longueur();
            r.entetes.emplace_back("Content-Range", "bytes " + std::to_string(plage.plage.debut) + "-" +
                                                        std::to_string(plage.plage.fin) + "/" + std::to_string(taille));
            break;
        case PlageDemandee::Genre::entiere:
            r.statut = 200;
            r.longueur = taille;
            break;
    }
    r.avec_corps = !tete;
    // HEAD keeps the status, length and Content-Range headers but closes the file, so nothing is
    // read.
    if (!r.avec_corps) r.fichier = FichierOuvert();
    return r;
}

}  // namespace pixomare
