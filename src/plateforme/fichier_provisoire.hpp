#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pixomare {

// The system call that failed and its errno.
struct EchecAppel {
    const char* appel;
    int code;
};

enum class Placement {
    remplacer,  // over whatever is at the target
    exclusif,   // refused with EEXIST when anything is at the target
};

// A new file written beside its target under a hidden temporary name
// (".{name}.XXXXXX", see nom_provisoire), flushed to disk, then renamed into
// place: a reader sees the old file or the whole new one, never a part. A
// file dropped before it is placed removes its temporary name; one left by
// a killed process keeps that name, which start-up recognises.
class FichierProvisoire {
public:
    static std::expected<FichierProvisoire, EchecAppel> creer(const std::filesystem::path& cible, unsigned mode = 0644);
    FichierProvisoire(FichierProvisoire&& autre) noexcept;
    FichierProvisoire(const FichierProvisoire&) = delete;
    FichierProvisoire& operator=(const FichierProvisoire&) = delete;
    FichierProvisoire& operator=(FichierProvisoire&&) = delete;
    ~FichierProvisoire();

    std::expected<void, EchecAppel> ecrire(std::span<const std::byte> octets);
    // Flushes the content to disk and closes it; placer does it when not done.
    std::expected<void, EchecAppel> terminer();
    // Renames it to the target. On failure the temporary file is removed and
    // the target is as it was.
    std::expected<void, EchecAppel> placer(Placement placement);

    const std::filesystem::path& cible() const { return m_cible; }

private:
    FichierProvisoire(std::filesystem::path cible, std::filesystem::path provisoire, int fd)
        : m_cible(std::move(cible)), m_provisoire(std::move(provisoire)), m_fd(fd) {}
    void abandonner();

    std::filesystem::path m_cible;
    std::filesystem::path m_provisoire;
    int m_fd;
    bool m_place = false;
};

// Flushes a folder's entries (the renames into it) to disk; best effort.
void synchroniser_dossier(const std::filesystem::path& dossier);

// Creates and removes a temporary file in the folder: whether it takes new
// files, whatever the process's privileges.
std::expected<void, EchecAppel> essayer_ecriture_dossier(const std::filesystem::path& dossier);

// The name of the target when `nom` is a temporary name of FichierProvisoire.
std::optional<std::string> cible_du_provisoire(std::string_view nom);

}  // namespace pixomare
