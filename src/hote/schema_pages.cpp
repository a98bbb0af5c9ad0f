/*
 * Serves the custom "pixomare" scheme on a WebKit context. Each request goes through the static
 * trampoline to servir, which checks the method and decodes the path. For a trusted page it then
 * either hands a core resource to servir_ressource or answers from the application's page table.
 * Core resources are produced as a runtime task, and the answer is posted back to the main thread
 * while an extra reference keeps the request alive. Every answer carries the content-security
 * policy given at construction.
 */
#include "hote/schema_pages.hpp"

#include <memory>
#include <vector>

#include "contexte/application.hpp"
#include "hote/fenetres_web.hpp"
#include "hote/origine.hpp"
#include "hote/portee_fichiers.hpp"
#include "hote/ressources_coeur.hpp"
#include "plateforme/gtk/gobjet.hpp"

namespace pixomare {
namespace {

// The answer's bytes handed to the stream without a copy.
GInputStream* flux_de(std::vector<uint8_t> octets) {
    // The vector moves to the heap so its buffer keeps a fixed address; the GBytes free function
    // deletes it once the last holder of the bytes lets go.
    auto* v = new std::vector<uint8_t>(std::move(octets));
    GBytes* b = g_bytes_new_with_free_func(
        v->data(), v->size(), [](gpointer p) { delete static_cast<std::vector<uint8_t>*>(p); }, v);
    GInputStream* flux = g_memory_input_stream_new_from_bytes(b);
    // The memory stream keeps its own reference to the bytes, so dropping ours here leaves the
    // vector alive until the stream is finalised.
    g_bytes_unref(b);
    return flux;
}

}  // namespace

SchemaPages::SchemaPages(Application& app, std::string politique) : m_app(app), m_politique(std::move(politique)) {}

void SchemaPages::enregistrer(WebKitWebContext* contexte) {
    // this is the user data and no destroy notify is given, so the SchemaPages must outlive every
    // request the context routes to the scheme.
    webkit_web_context_register_uri_scheme(contexte, "pixomare", &SchemaPages::sur_requete, this, nullptr);
}

void SchemaPages::sur_requete(WebKitURISchemeRequest* requete, gpointer moi) {
    static_cast<SchemaPages*>(moi)->servir(requete);
}

void SchemaPages::servir(WebKitURISchemeRequest* requete) {
    Entetes entetes{{"Content-Security-Policy", m_politique}};
    const char* uri = webkit_uri_scheme_request_get_uri(requete);
    const char* chemin = webkit_uri_scheme_request_get_path(requete);
    const char* methode = webkit_uri_scheme_request_get_http_method(requete);
    // A request with no method is treated as GET.
    const std::string_view m = methode ? methode : "GET";
    // Any other method gets 405 with an Allow header before the path is even decoded.
    if (m != "GET" && m != "HEAD") {
        entetes.emplace_back("Allow", "GET, HEAD");
        terminer_requete(requete, 405, nullptr, 0, entetes);
        return;
    }
    const auto decode = decoder_chemin_url(chemin ? chemin : "");
    // Both the request URI and the decoded path are required; without them neither the resources
    // nor the pages are consulted, and the answer is 404.
    const bool de_confiance = uri && est_page_de_confiance(uri) && decode;
    // Core resources are looked up before the page table, so a resource path wins over a page with
    // the same path.
    if (de_confiance)
        if (const RessourceCoeur* r = trouver_ressource_coeur(*decode))
            return servir_ressource(requete, *r, m == "HEAD", std::move(entetes));
    const auto& pages = m_app.contexte().pages;
    const auto page = de_confiance ? pages.find(*decode) : pages.end();
    if (page == pages.end()) {
        terminer_requete(requete, 404, nullptr, 0, entetes);
        return;
    }
    entetes.emplace_back("Content-Type", std::string(page->second.type_mime));
    entetes.emplace_back("X-Content-Type-Options", "nosniff");
    const auto& octets = page->second.octets;
    // The table lives as long as the program: no copy.
    auto corps = gtk::GRef<GInputStream>::adopter(g_memory_input_stream_new_from_data(
        m == "HEAD" ? nullptr : octets.data(), m == "HEAD" ? 0 : static_cast<gssize>(octets.size()), nullptr));
    // HEAD gets status 200 and the same headers as GET, but an empty stream and a length of 0.
    terminer_requete(requete, 200, corps.get(), m == "HEAD" ? 0 : static_cast<gint64>(octets.size()), entetes);
}

void SchemaPages::servir_ressource(WebKitURISchemeRequest* requete, const RessourceCoeur& r, bool tete,
                                   Entetes entetes) {
    // WebKit names the view that asked: it must be the window the resource is
    // made for, showing one of our pages.
    WebKitWebView* vue = webkit_uri_scheme_request_get_web_view(requete);
    const char* page = vue ? webkit_web_view_get_uri(vue) : nullptr;
    const FenetreWeb* f = vue && m_fenetres ? m_fenetres->trouver_vue(vue) : nullptr;
    // Answers 403 when the view belongs to no known window (always the case before relier),
    // belongs to a window with another label, or shows an untrusted page.
    if (!f || f->label != r.label || !page || !est_page_de_confiance(page)) {
        terminer_requete(requete, 403, nullptr, 0, entetes);
        return;
    }
    entetes.emplace_back("X-Content-Type-Options", "nosniff");
    // This reference keeps the request alive after the handler returns, until the posted closure
    // finishes it on the main thread.
    auto garde = gtk::GRef<WebKitURISchemeRequest>::prendre(requete);
    // The application and r are captured by reference, so both must outlive the task; the headers
    // are copied, so the 503 path below still has them.
    auto lance = m_app.runtime().essayer_lancer([&app = m_app, &r, garde = std::move(garde), tete, entetes]() mutable {
        // Every path below overwrites this value, either with the produced bytes or with the text
        // of the caught exception.
        Resultat<std::vector<uint8_t>> octets = Erreur("");
        try {
            octets = r.produire(app);
        } catch (...) {
            octets = Erreur(texte_interruption(std::current_exception()));
        }
        // An oversized answer becomes an error and is answered like any other failure, as 404 with
        // the text.
        if (octets && octets->size() > r.taille_max) octets = Erreur("Réponse trop grande pour la page.");
        int statut = 200;
        if (octets) {
            entetes.emplace_back("Content-Type", std::string(r.type_mime));
        } else {
            // The page shows its own text; this one is for whoever reads the answer.
            statut = 404;
            entetes.emplace_back("Content-Type", "text/plain; charset=utf-8");
            std::string texte = octets.error();
            octets = std::vector<uint8_t>(texte.begin(), texte.end());
        }
        // For HEAD no stream is built, but the status and content type still reflect the result.
        const gint64 longueur = tete ? 0 : static_cast<gint64>(octets->size());
        GInputStream* corps = tete ? nullptr : flux_de(std::move(*octets));
        // terminer_requete runs on the main thread; the stream reference and the request reference
        // move into that closure.
        app.runtime().poster_main(
            [garde = std::move(garde), corps = gtk::GRef<GInputStream>::adopter(corps), statut, longueur,
             entetes = std::move(entetes)] { terminer_requete(garde.get(), statut, corps.get(), longueur, entetes); });
    });
    // WebKit still holds the request while this handler runs.
    if (!lance) terminer_requete(requete, 503, nullptr, 0, entetes);
}

}  // namespace pixomare
