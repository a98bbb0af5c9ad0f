#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "commun/verrou.hpp"
#include "plateforme/asset.hpp"

namespace pixomare {

enum class RefusFichier { invalide, interdit, introuvable };

// Decodes the path part of an asset URL ("/home/a%20b/c.png"). Refused:
// anything that could name a different file than it shows: a relative path,
// empty, "." or ".." segments, an encoded "/" (%2F), a NUL byte, a broken
// escape.
std::expected<std::string, RefusFichier> decoder_chemin_url(std::string_view brut);

// The MIME type served for a file, by its extension.
std::string_view type_mime(const std::filesystem::path& chemin);

// One file opened for an answer; closes it on destruction.
class FichierOuvert {
public:
    FichierOuvert() = default;
    explicit FichierOuvert(int fd) : m_fd(fd) {}
    FichierOuvert(FichierOuvert&& autre) noexcept;
    FichierOuvert& operator=(FichierOuvert&& autre) noexcept;
    FichierOuvert(const FichierOuvert&) = delete;
    FichierOuvert& operator=(const FichierOuvert&) = delete;
    ~FichierOuvert();

    int fd() const { return m_fd; }
    // Hands the descriptor over to a new owner.
    int liberer();

private:
    int m_fd = -1;
};

// The folders the pages may read, granted at run time. Thread-safe: the
// page scheme and the media server ask from their own threads.
class PorteeFichiers final : public PorteeAsset {
public:
    void autoriser_dossier(const std::filesystem::path& dossier) override;

    // Opens the file an already-decoded absolute path names, for reading,
    // when it lies below a granted folder (as granted or as its links
    // resolve now). Below the folder no link is followed at any step, and
    // only a regular file with one name is given: the checks are made on
    // the opened descriptor, so a path changed meanwhile cannot divert them.
    std::expected<FichierOuvert, RefusFichier> ouvrir(const std::string& chemin) const;

private:
    mutable Verrou<std::vector<std::filesystem::path>> m_racines;
};

// What both file servers answer to one request: the status, its headers
// and, when there is a body, the open file with the bytes to send.
struct ReponseFichier {
    int statut = 500;
    std::vector<std::pair<std::string, std::string>> entetes;
    FichierOuvert fichier;
    uint64_t debut = 0;
    uint64_t longueur = 0;
    bool avec_corps = false;
};

const char* raison_statut(int statut);

// Serves one GET or HEAD request for an encoded URL path.
ReponseFichier repondre_fichier(const PorteeFichiers& portee, std::string_view methode, std::string_view chemin_url,
                                std::optional<std::string_view> entete_plage);

}  // namespace pixomare
