#pragma once

#include <filesystem>
#include <optional>

namespace pixomare {

// The user's known folders.
class DossiersConnus {
public:
    virtual ~DossiersConnus() = default;
    // Where per-user application data lives (XDG data home).
    virtual std::optional<std::filesystem::path> donnees() const = 0;
    virtual std::optional<std::filesystem::path> images() const = 0;
    virtual std::optional<std::filesystem::path> videos() const = 0;
    // Per-session runtime folder (sockets, locks); absent when the session has none.
    virtual std::optional<std::filesystem::path> execution() const = 0;
};

DossiersConnus& dossiers_du_systeme();

}  // namespace pixomare
