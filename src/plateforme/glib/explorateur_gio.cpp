#include <gio/gio.h>

#include <string>
#include <system_error>

#include "commun/cause_systeme.hpp"
#include "plateforme/explorateur.hpp"
#include "plateforme/glib/uri_fichier.hpp"
#include "plateforme/gtk/gobjet.hpp"

namespace pixomare {
namespace {

// Long enough for a file manager started by bus activation.
constexpr int DELAI_APPEL_MS = 10000;

// GLib's own text may not be French: it follows the French cause.
std::string avec_cause(const char* cause, const gtk::GErreur& erreur) {
    return erreur ? std::string(cause) + " (" + erreur.message() + ")" : cause;
}

// org.freedesktop.FileManager1: ShowItems opens the folder with the file
// selected, ShowFolders opens the folder itself.
Resultat<void> appeler_par_le_bus(const char* methode, const std::string& uri) {
    gtk::GErreur erreur;
    const auto bus = gtk::GRef<GDBusConnection>::adopter(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, erreur.sortie()));
    if (!bus) return Erreur(avec_cause("bus de session injoignable", erreur));
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", uri.c_str());
    GVariant* reponse =
        g_dbus_connection_call_sync(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                    "org.freedesktop.FileManager1", methode, g_variant_new("(ass)", &uris, ""), nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, DELAI_APPEL_MS, nullptr, erreur.sortie());
    if (!reponse) return Erreur(avec_cause("le gestionnaire de fichiers ne répond pas", erreur));
    g_variant_unref(reponse);
    return {};
}

// The folder alone, through the desktop's opener. No shell: the path is one
// argument. Not waited for: some openers stay until the window closes.
Resultat<void> ouvrir_le_dossier(const std::filesystem::path& dossier) {
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(dossier.c_str()), nullptr};
    gtk::GErreur erreur;
    if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, erreur.sortie()))
        return Erreur(avec_cause("xdg-open impossible à lancer", erreur));
    return {};
}

// The bus first, else xdg-open of the folder: the file's own folder for a
// file, the folder itself otherwise.
Resultat<void> montrer(const std::filesystem::path& chemin, bool est_fichier) {
    std::error_code e;
    const auto final = std::filesystem::canonical(chemin, e);
    if (e) return Erreur(chemin.string() + " : " + cause_systeme(e));
    const auto uri = PIX_ESSAYER(uri_de_fichier(final));
    const auto par_le_bus = appeler_par_le_bus(est_fichier ? "ShowItems" : "ShowFolders", uri);
    if (par_le_bus) return {};
    if (auto r = ouvrir_le_dossier(est_fichier ? final.parent_path() : final); !r)
        return Erreur(par_le_bus.error() + " ; " + r.error());
    return {};
}

class ExplorateurGio final : public Explorateur {
public:
    Resultat<void> montrer_fichier(const std::filesystem::path& chemin) override { return montrer(chemin, true); }
    Resultat<void> ouvrir_dossier(const std::filesystem::path& dossier) override { return montrer(dossier, false); }
};

}  // namespace

std::unique_ptr<Explorateur> creer_explorateur() { return std::make_unique<ExplorateurGio>(); }

}  // namespace pixomare
