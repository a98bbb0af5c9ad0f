/*
 * Builds the host. creer_hote starts GTK on X11 and prepares the data folder, then creates in
 * order the media server, the two URI schemes, the web context and settings, the command channel,
 * and the windows and their events, handing each to the Application; a Hote owns them all. The
 * schemes are registered on the context before any window exists, and the window services depend
 * on the context, settings, channel and media prefix made before them. A media server that fails
 * to start is only logged, and the pages then get an empty media origin and prefix.
 */
#include "hote/hote.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

#include "contexte/application.hpp"
#include "contexte/instance.hpp"
#include "contexte/reglages.hpp"
#include "hote/canal_commandes.hpp"
#include "hote/controle.hpp"
#include "hote/evenements_web.hpp"
#include "hote/fenetres_web.hpp"
#include "hote/portee_fichiers.hpp"
#include "hote/schema_asset.hpp"
#include "hote/schema_pages.hpp"
#include "hote/serveur_media.hpp"
#include "plateforme/gtk/choix_dossier_gtk.hpp"
#include "plateforme/gtk/glisser_fichier_gtk.hpp"
#include "plateforme/gtk/gobjet.hpp"
#include "plateforme/gtk/pixbuf.hpp"
#include "plateforme/gtk/menus_gtk.hpp"

namespace pixomare {
namespace {

Resultat<void> initialiser_gtk(const Environnement& env) {
    g_set_prgname("pixomare");
    // The capture and input code speaks X11 to the same display.
    gdk_set_allowed_backends("x11");
    if (gtk_init_check(nullptr, nullptr)) {
        // The pages are dark; the native dialogs and menus follow them.
        if (GtkSettings* reglages = gtk_settings_get_default())
            g_object_set(reglages, "gtk-application-prefer-dark-theme", TRUE, nullptr);
        return {};
    }
    // GTK failed to start; the message tells an unset DISPLAY apart from an unreachable one.
    const auto affichage = env.lire("DISPLAY");
    if (!affichage || affichage->empty()) return Erreur("aucun écran X11 (la variable DISPLAY n'est pas définie)");
    return Erreur("l'écran X11 « " + *affichage + " » est inaccessible");
}

void poser_icone(const ImageRgba& icone) {
    if (auto image = gtk::pixbuf_rgba(icone)) gtk_window_set_default_icon(image.get());
}

void on_download_started(WebKitWebContext*, WebKitDownload* telechargement, gpointer) {
    // Every download a page starts is cancelled.
    webkit_download_cancel(telechargement);
}

gtk::GRef<WebKitWebContext> creer_contexte_web(const std::filesystem::path& dossier_web) {
    // Site data and cache live in two separate folders under dossier_web.
    const auto donnees = (dossier_web / "donnees").string(), cache = (dossier_web / "cache").string();
    auto gestion = gtk::GRef<WebKitWebsiteDataManager>::adopter(webkit_website_data_manager_new(
        "base-data-directory", donnees.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    auto contexte =
        gtk::GRef<WebKitWebContext>::adopter(webkit_web_context_new_with_website_data_manager(gestion.get()));
    // Everything is local: no need for a browser's memory caches.
    webkit_web_context_set_cache_model(contexte.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    WebKitSecurityManager* securite = webkit_web_context_get_security_manager(contexte.get());
    for (const char* schema : {"pixomare", "asset"}) {
        webkit_security_manager_register_uri_scheme_as_secure(securite, schema);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(securite, schema);
    }
    g_signal_connect(contexte.get(), "download-started", G_CALLBACK(on_download_started), nullptr);
    return contexte;
}

gtk::GRef<WebKitSettings> creer_reglages(bool dev, const OptionsHote& options) {
    auto r = gtk::GRef<WebKitSettings>::adopter(webkit_settings_new());
    webkit_settings_set_enable_developer_extras(r.get(), dev);
    webkit_settings_set_enable_media_stream(r.get(), TRUE);
    webkit_settings_set_enable_mock_capture_devices(r.get(), options.peripheriques_factices);
    webkit_settings_set_javascript_can_open_windows_automatically(r.get(), FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(r.get(), FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(r.get(), FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(r.get(), FALSE);
    // Small windows of plain pages: painting them on the CPU saves each web
    // process its GL stack (about 100 MB with Mesa), and is the one path
    // that also works where GL does not (virtual machines, Xvfb).
    webkit_settings_set_hardware_acceleration_policy(r.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    return r;
}

class Hote final : public ServicesHote {
public:
    explicit Hote(Application& a) : app(a) {}
    // The application must not reach what goes away with the host.
    ~Hote() override { app.oublier_services_hote(); }
    Hote(const Hote&) = delete;
    Hote& operator=(const Hote&) = delete;

    // Members are destroyed in reverse order of declaration: the dialogs, menus and control
    // channel go before fenetres, and fenetres goes before the settings and context its views use.
    Application& app;
    PorteeFichiers portee;
    std::unique_ptr<ServeurMedia> media;
    std::unique_ptr<SchemaPages> pages;
    std::unique_ptr<SchemaAsset> assets;
    gtk::GRef<WebKitWebContext> contexte;
    gtk::GRef<WebKitSettings> reglages;
    std::unique_ptr<CanalCommandes> canal;
    std::unique_ptr<FenetresWeb> fenetres;
    std::unique_ptr<EvenementsWeb> evenements;
    std::unique_ptr<CanalControle> controle;
    std::unique_ptr<Menus> menus;
    std::unique_ptr<ChoixDossier> choix_dossier;
    std::unique_ptr<GlisserFichier> glisser_fichier;
};

}  // namespace

Resultat<std::unique_ptr<ServicesHote>> creer_hote(Application& app, const OptionsHote& options) {
    PIX_VERIFIER(initialiser_gtk(app.environnement()));
    const auto donnees = PIX_ESSAYER(preparer_dossier_donnees(app.dossiers(), app.contexte().identifiant));
    const bool dev = lire_instance(app.environnement()).value_or(false);
    poser_icone(app.contexte().icone);

    auto h = std::make_unique<Hote>(app);
    // A start failure is not fatal: the error is printed and h->media stays null.
    if (auto media = ServeurMedia::demarrer(h->portee))
        h->media = std::move(*media);
    else
        std::fprintf(stderr, "vidéos illisibles dans les pages : %s\n", media.error().c_str());

    h->pages = std::make_unique<SchemaPages>(
        app, politique_contenu(app.contexte().politique_contenu, h->media ? h->media->origine() : ""));
    h->assets = std::make_unique<SchemaAsset>(app.runtime(), h->portee);
    h->contexte = creer_contexte_web(donnees / "web");
    // The schemes are registered on the context before any view is made on it.
    h->pages->enregistrer(h->contexte.get());
    h->assets->enregistrer(h->contexte.get());
    h->reglages = creer_reglages(dev, options);
    h->canal = std::make_unique<CanalCommandes>(app);
    h->fenetres = std::make_unique<FenetresWeb>(
        ReglagesFenetres{h->contexte.get(), h->reglages.get(), h->canal.get(), h->media ? h->media->base() : "", dev});
    h->pages->relier(*h->fenetres);
    h->evenements = std::make_unique<EvenementsWeb>(app.runtime(), *h->fenetres);

    app.definir_fenetres(*h->fenetres);
    app.definir_evenements(*h->evenements);
    app.definir_asset(h->portee);
    // The notification area needs GTK too, so it comes with the host.
    h->menus = creer_menus_gtk();
    app.definir_menus(*h->menus);
    // Holds a raw pointer to fenetres. choix_dossier and glisser_fichier, being declared after it,
    // are destroyed before it. An unknown label gives nullptr.
    const auto trouver = [f = h->fenetres.get()](std::string_view label) -> GtkWindow* {
        const FenetreWeb* w = f->trouver(label);
        return w ? w->fenetre : nullptr;
    };
    h->choix_dossier = creer_choix_dossier_gtk(trouver);
    app.definir_choix_dossier(*h->choix_dossier);
    h->glisser_fichier = creer_glisser_fichier_gtk(trouver);
    app.definir_glisser_fichier(*h->glisser_fichier);
    // Started last, once the application holds every other service.
    h->controle = demarrer_canal_controle(app, *h->fenetres);
    return std::unique_ptr<ServicesHote>(std::move(h));
}

}  // namespace pixomare
