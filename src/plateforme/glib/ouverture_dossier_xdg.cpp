#include <glib.h>

#include <string>

#include "plateforme/ouverture_dossier.hpp"

namespace pixomare {
namespace {

class OuvertureDossierXdg final : public OuvertureDossier {
public:
    Resultat<void> ouvrir(const std::filesystem::path& dossier) override {
        // Absolute, so the argument can never read as an option of the opener.
        std::error_code e;
        const auto absolu = std::filesystem::absolute(dossier, e);
        if (e) return Erreur(e.message());
        // The path is one argument: nothing in it is ever read by a shell.
        gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(absolu.c_str()), nullptr};
        GError* erreur = nullptr;
        // Not waited for: some openers stay until the window closes. GLib
        // reaps the child itself.
        if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &erreur)) {
            std::string cause = erreur && erreur->message ? erreur->message : "xdg-open introuvable";
            g_clear_error(&erreur);
            return Erreur(cause);
        }
        return {};
    }
};

}  // namespace

std::unique_ptr<OuvertureDossier> creer_ouverture_dossier() { return std::make_unique<OuvertureDossierXdg>(); }

}  // namespace pixomare
