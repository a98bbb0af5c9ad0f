#include <gio/gio.h>

#include <string>
#include <system_error>

#include "plateforme/explorateur.hpp"

namespace pixomare {
namespace {

// Long enough for a file manager started by bus activation.
constexpr int DELAI_APPEL_MS = 10000;

std::string message_et_liberer(GError*& erreur, const char* defaut) {
    std::string m = erreur && erreur->message ? erreur->message : defaut;
    g_clear_error(&erreur);
    return m;
}

// org.freedesktop.FileManager1.ShowItems: the folder opens with the file selected.
Resultat<void> montrer_par_le_bus(const std::string& uri) {
    GError* erreur = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &erreur);
    if (!bus) return Erreur(message_et_liberer(erreur, "bus de session absent"));
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", uri.c_str());
    GVariant* reponse = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, DELAI_APPEL_MS, nullptr,
        &erreur);
    g_object_unref(bus);
    if (!reponse) return Erreur(message_et_liberer(erreur, "appel refusé"));
    g_variant_unref(reponse);
    return {};
}

// The folder alone, through the desktop's opener. No shell: the path is one
// argument. Not waited for: some openers stay until the window closes.
Resultat<void> ouvrir_le_dossier(const std::filesystem::path& dossier) {
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(dossier.c_str()), nullptr};
    GError* erreur = nullptr;
    if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &erreur))
        return Erreur(message_et_liberer(erreur, "xdg-open introuvable"));
    return {};
}

class ExplorateurGio final : public Explorateur {
public:
    Resultat<void> montrer_fichier(const std::filesystem::path& chemin) override {
        std::error_code e;
        const auto final = std::filesystem::canonical(chemin, e);
        if (e) return Erreur(chemin.string() + " : " + e.message());
        GError* erreur = nullptr;
        gchar* uri = g_filename_to_uri(final.c_str(), nullptr, &erreur);
        if (!uri) return Erreur(message_et_liberer(erreur, "adresse du fichier impossible à former"));
        const std::string texte_uri = uri;
        g_free(uri);
        const auto par_le_bus = montrer_par_le_bus(texte_uri);
        if (par_le_bus) return {};
        if (auto r = ouvrir_le_dossier(final.parent_path()); !r)
            return Erreur(par_le_bus.error() + " ; " + r.error());
        return {};
    }
};

}  // namespace

std::unique_ptr<Explorateur> creer_explorateur() { return std::make_unique<ExplorateurGio>(); }

}  // namespace pixomare
