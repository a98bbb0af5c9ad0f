/*
 * Serves the asset scheme to the web view. Each request is read on the main thread and answered by
 * repondre_fichier on a runtime task. It is then finished back on the main thread, with a body
 * stream limited to the requested range. Every answer carries CORS headers that let the host's own
 * pages read the files and the Content-Range and Content-Length headers.
 */
#include "hote/schema_asset.hpp"

#include <gio/gunixinputstream.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "hote/flux_borne.hpp"
#include "hote/origine.hpp"
#include "hote/reponse_schema.hpp"
#include "plateforme/gtk/gobjet.hpp"

namespace pixomare {
namespace {

constexpr std::string_view PREFIXE = "asset://localhost/";

}  // namespace

void SchemaAsset::enregistrer(WebKitWebContext* contexte) {
    // Registered with this as user data and no destroy notify, so the SchemaAsset must outlive the
    // context.
    webkit_web_context_register_uri_scheme(contexte, "asset", &SchemaAsset::sur_requete, this, nullptr);
}

void SchemaAsset::sur_requete(WebKitURISchemeRequest* requete, gpointer moi) {
    static_cast<SchemaAsset*>(moi)->servir(requete);
}

void SchemaAsset::servir(WebKitURISchemeRequest* requete) {
    // The pages fetch these files from their own origin.
    Entetes cors{{"Access-Control-Allow-Origin", std::string(ORIGINE_PAGES)},
                 {"Access-Control-Expose-Headers", "Content-Range, Content-Length"}};
    const std::string_view uri = webkit_uri_scheme_request_get_uri(requete);
    // Only the localhost prefix is served; any other asset URI gets 403.
    if (uri.substr(0, PREFIXE.size()) != PREFIXE) {
        terminer_requete(requete, 403, nullptr, 0, cors);
        return;
    }
    const char* m = webkit_uri_scheme_request_get_http_method(requete);
    const char* c = webkit_uri_scheme_request_get_path(requete);
    // A missing method counts as GET and a missing path as empty, which decoder_chemin_url refuses
    // with 400.
    std::string methode = m ? m : "GET";
    std::string chemin = c ? c : "";
    std::optional<std::string> plage;
    if (SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(requete))
        if (const char* r = soup_message_headers_get_one(h, "Range")) plage = r;

    // Takes a reference so the request stays alive until the task finishes it on the main thread.
    auto garde = gtk::GRef<WebKitURISchemeRequest>::prendre(requete);
    auto lance = m_runtime.essayer_lancer([this, garde = std::move(garde), methode = std::move(methode),
                                           chemin = std::move(chemin), plage = std::move(plage), cors]() mutable {
        ReponseFichier r = repondre_fichier(m_portee, methode, chemin, plage);
        GInputStream* corps = nullptr;
        // Seeks to the range start, then passes the descriptor to a Unix stream that closes it
        // (TRUE), wrapped by flux_borne_nouveau with the range length.
        if (r.avec_corps && ::lseek(r.fichier.fd(), static_cast<off_t>(r.debut), SEEK_SET) >= 0)
            corps = flux_borne_nouveau(g_unix_input_stream_new(r.fichier.liberer(), TRUE), r.longueur);
        auto entetes = std::move(r.entetes);
        entetes.insert(entetes.end(), cors.begin(), cors.end());
        // A failed seek leaves no body where one was due, so the answer becomes 404; HEAD and
        // error answers keep their own status.
        const int statut = corps || !r.avec_corps ? r.statut : 404;
        const gint64 longueur = static_cast<gint64>(r.longueur);
        m_runtime.poster_main([garde = std::move(garde), corps = gtk::GRef<GInputStream>::adopter(corps), statut,
                               longueur, entetes = std::move(entetes)] {
            // Without a body, a length of 0 is passed.
            terminer_requete(garde.get(), statut, corps.get(), corps ? longueur : 0, entetes);
        });
    });
    // WebKit still holds the request while this handler runs.
    if (!lance) terminer_requete(requete, 503, nullptr, 0, cors);
}

}  // namespace pixomare
