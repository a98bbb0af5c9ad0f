/*
 * Turns a status, a header list and an optional body stream into a WebKit custom-scheme response,
 * then finishes the request with it.
 */
#include "hote/reponse_schema.hpp"

#include "hote/portee_fichiers.hpp"
#include "plateforme/gtk/gobjet.hpp"

namespace pixomare {

void terminer_requete(WebKitURISchemeRequest* requete, int statut, GInputStream* corps, gint64 longueur,
                      const Entetes& entetes) {
    // Without a body, an empty memory stream is given, since the response is built from a stream.
    // The GRef releases this local reference after the response has been made.
    auto vide = gtk::GRef<GInputStream>::adopter(corps ? nullptr : g_memory_input_stream_new());
    auto reponse = gtk::GRef<WebKitURISchemeResponse>::adopter(
        webkit_uri_scheme_response_new(corps ? corps : vide.get(), corps ? longueur : 0));
    // The reason phrase comes from raison_statut, so an unlisted status reads Internal Server
    // Error.
    webkit_uri_scheme_response_set_status(reponse.get(), static_cast<guint>(statut), raison_statut(statut));
    SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [nom, valeur] : entetes) {
        // Content-Type is also set as the response's own content type, besides going into the
        // header list.
        if (nom == "Content-Type") webkit_uri_scheme_response_set_content_type(reponse.get(), valeur.c_str());
        soup_message_headers_append(h, nom.c_str(), valeur.c_str());
    }
    // Takes the headers over.
    webkit_uri_scheme_response_set_http_headers(reponse.get(), h);
    webkit_uri_scheme_request_finish_with_response(requete, reponse.get());
}

}  // namespace pixomare
