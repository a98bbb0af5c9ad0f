#include "hote/schema_pages.hpp"

#include "hote/origine.hpp"
#include "hote/portee_fichiers.hpp"
#include "hote/reponse_schema.hpp"
#include "plateforme/gtk/gobjet.hpp"

namespace pixomare {

SchemaPages::SchemaPages(const ContexteApplication& contexte, std::string politique)
    : m_contexte(contexte), m_politique(std::move(politique)) {}

void SchemaPages::enregistrer(WebKitWebContext* contexte) {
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
    const std::string_view m = methode ? methode : "GET";
    if (m != "GET" && m != "HEAD") {
        entetes.emplace_back("Allow", "GET, HEAD");
        terminer_requete(requete, 405, nullptr, 0, entetes);
        return;
    }
    const auto decode = decoder_chemin_url(chemin ? chemin : "");
    const auto page = uri && est_page_de_confiance(uri) && decode ? m_contexte.pages.find(*decode) : m_contexte.pages.end();
    if (page == m_contexte.pages.end()) {
        terminer_requete(requete, 404, nullptr, 0, entetes);
        return;
    }
    entetes.emplace_back("Content-Type", std::string(page->second.type_mime));
    entetes.emplace_back("X-Content-Type-Options", "nosniff");
    const auto& octets = page->second.octets;
    // The table lives as long as the program: no copy.
    auto corps = gtk::GRef<GInputStream>::adopter(
        g_memory_input_stream_new_from_data(m == "HEAD" ? nullptr : octets.data(), m == "HEAD" ? 0 : static_cast<gssize>(octets.size()), nullptr));
    terminer_requete(requete, 200, corps.get(), m == "HEAD" ? 0 : static_cast<gint64>(octets.size()), entetes);
}

}  // namespace pixomare
