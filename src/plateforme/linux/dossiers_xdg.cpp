/*
 * Answers where the user's data, pictures, videos and runtime folders are on Linux, using GLib's
 * XDG lookups and the environment, through one shared DossiersXdg object.
 */
#include <glib.h>

#include <cstdlib>

#include "plateforme/dossiers.hpp"

namespace pixomare {
namespace {

// Returns the XDG user folder when set and non-empty, else repli under the home folder; the result
// is empty only when there is no home folder either.
std::optional<std::filesystem::path> special(GUserDirectory quel, const char* repli) {
    if (const char* d = g_get_user_special_dir(quel); d && *d) return std::filesystem::path(d);
    const char* maison = g_get_home_dir();
    if (!maison || !*maison) return std::nullopt;
    return std::filesystem::path(maison) / repli;
}

class DossiersXdg final : public DossiersConnus {
public:
    std::optional<std::filesystem::path> donnees() const override {
        const char* d = g_get_user_data_dir();
        if (!d || !*d) return std::nullopt;
        return std::filesystem::path(d);
    }
    std::optional<std::filesystem::path> images() const override {
        return special(G_USER_DIRECTORY_PICTURES, "Pictures");
    }
    std::optional<std::filesystem::path> videos() const override { return special(G_USER_DIRECTORY_VIDEOS, "Videos"); }
    std::optional<std::filesystem::path> execution() const override {
        // GLib falls back to the cache folder; we want to know it is absent.
        const char* d = std::getenv("XDG_RUNTIME_DIR");
        if (!d || !*d) return std::nullopt;
        return std::filesystem::path(d);
    }
};

}  // namespace

DossiersConnus& dossiers_du_systeme() {
    // Built on first call and shared by every caller.
    static DossiersXdg dossiers;
    return dossiers;
}

}  // namespace pixomare
