/*
 * Serves a Unix stream socket for tests. Each connection is a heap Session that reads
 * LF-terminated JSON lines. traiter either answers a line at once or starts a script or snapshot
 * call whose callback answers. repondre writes the answer and only then asks for the next line, so
 * a connection has at most one request in flight. A Session is deleted when its read ends or a
 * write fails. CanalControleTest owns the listener and the socket file and removes both in its
 * destructor.
 */
#include <cairo.h>
#include <gio/gunixsocketaddress.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "contexte/application.hpp"
#include "application/menu/traiter_menu.hpp"
#include "contexte/reglages.hpp"
#include "hote/controle.hpp"
#include "hote/fenetres_web.hpp"
#include "plateforme/gtk/gobjet.hpp"

namespace pixomare {
namespace {

class CanalControleTest;

// One client connection: reads a line, answers it, reads the next.
struct Session {
    CanalControleTest* canal;
    gtk::GRef<GSocketConnection> connexion;
    gtk::GRef<GDataInputStream> entree;
    // Echoed in the answer, so that a client can drop a late one.
    Json id;
};

class CanalControleTest final : public CanalControle {
public:
    CanalControleTest(Application& app, FenetresWeb& fenetres, std::filesystem::path chemin)
        : m_app(app), m_fenetres(fenetres), m_chemin(std::move(chemin)) {}
    ~CanalControleTest() override {
        // Stopping and disconnecting first ensures no new connection reaches a destroyed channel.
        if (m_service) {
            g_socket_service_stop(m_service.get());
            g_signal_handlers_disconnect_by_data(m_service.get(), this);
        }
        ::unlink(m_chemin.c_str());
    }

    Resultat<void> ecouter() {
        ::unlink(m_chemin.c_str());
        m_service = gtk::GRef<GSocketService>::adopter(g_socket_service_new());
        auto adresse = gtk::GRef<GSocketAddress>::adopter(g_unix_socket_address_new(m_chemin.c_str()));
        gtk::GErreur e;
        if (!g_socket_listener_add_address(G_SOCKET_LISTENER(m_service.get()), adresse.get(), G_SOCKET_TYPE_STREAM,
                                           G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, e.sortie()))
            return Echec("Canal de contrôle", e.message());
        ::chmod(m_chemin.c_str(), 0600);
        // Registered with this as data, which is how the destructor finds and disconnects it.
        g_signal_connect(m_service.get(), "incoming", G_CALLBACK(&CanalControleTest::on_incoming), this);
        g_socket_service_start(m_service.get());
        return {};
    }

private:
    static gboolean on_incoming(GSocketService*, GSocketConnection* connexion, GObject*, gpointer moi) {
        auto* s =
            new Session{static_cast<CanalControleTest*>(moi), gtk::GRef<GSocketConnection>::prendre(connexion), {}};
        s->entree = gtk::GRef<GDataInputStream>::adopter(
            g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(connexion))));
        g_data_input_stream_set_newline_type(s->entree.get(), G_DATA_STREAM_NEWLINE_TYPE_LF);
        lire_suivante(s);
        // TRUE tells the service that the connection has been handled.
        return TRUE;
    }

    static void lire_suivante(Session* s) {
        g_data_input_stream_read_line_async(s->entree.get(), G_PRIORITY_DEFAULT, nullptr, &CanalControleTest::on_ligne,
                                            s);
    }

    static void on_ligne(GObject*, GAsyncResult* resultat, gpointer donnees) {
        auto* s = static_cast<Session*>(donnees);
        gsize n = 0;
        gtk::GChaine ligne(g_data_input_stream_read_line_finish(s->entree.get(), resultat, &n, nullptr));
        // Null means end of stream or a read error, and the session ends there.
        if (!ligne) {
            delete s;
            return;
        }
        // n gives the length, so the line is built from exactly the bytes read.
        s->canal->traiter(s, std::string(ligne.get(), n));
    }

    static void repondre(Session* s, JsonOrdonne reponse) {
        // A request without an id, or one that was not an object, gets an answer with no "id".
        if (!s->id.is_null()) reponse["id"] = JsonOrdonne(s->id);
        const std::string t = ecrire_json(reponse) + "\n";
        GOutputStream* sortie = g_io_stream_get_output_stream(G_IO_STREAM(s->connexion.get()));
        // The write is synchronous on the main thread, and a failure ends the session instead of
        // reading on.
        if (!g_output_stream_write_all(sortie, t.data(), t.size(), nullptr, nullptr, nullptr)) {
            delete s;
            return;
        }
        // The next line is requested only after the answer is written, which keeps one request per
        // connection in flight.
        lire_suivante(s);
    }

    void traiter(Session* s, const std::string& ligne) {
        auto demande = lire_json_strict(ligne);
        // The id is taken before any validation, so even a request refused below echoes it.
        s->id = demande && demande->is_object() ? demande->value("id", Json(nullptr)) : Json(nullptr);
        // "menu" is tested before "label", so a menu request ignores any label it also carries.
        if (demande && demande->is_object() && demande->contains("menu") && (*demande)["menu"].is_string()) {
            // As if the user chose that item of the notification area's menu.
            traiter_menu(m_app, (*demande)["menu"].get<std::string>());
            return repondre(s, {{"ok", nullptr}});
        }
        if (!demande || !demande->is_object() || !demande->contains("label") || !(*demande)["label"].is_string())
            return repondre(s, {{"erreur", "Demande illisible."}});
        const std::string label = (*demande)["label"];
        FenetreWeb* f = m_fenetres.trouver(label);
        if (!f) return repondre(s, {{"erreur", "La fenêtre « " + label + " » est introuvable."}});
        // Order decides: script, then capture, then navigations_refusees, then fermer. The first
        // one present wins.
        if (demande->contains("script") && (*demande)["script"].is_string()) {
            const std::string script = (*demande)["script"];
            // The session is handed to the callback, which answers; this function returns without
            // answering.
            webkit_web_view_call_async_javascript_function(f->vue, script.c_str(), -1, nullptr, nullptr, nullptr,
                                                           nullptr, &CanalControleTest::on_script, s);
            return;
        }
        if (demande->value("capture", false)) {
            webkit_web_view_get_snapshot(f->vue, WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                         WEBKIT_SNAPSHOT_OPTIONS_TRANSPARENT_BACKGROUND, nullptr,
                                         &CanalControleTest::on_capture, s);
            return;
        }
        // Answers the window's navigations_refusees field as it stands at this moment.
        if (demande->value("navigations_refusees", false)) return repondre(s, {{"ok", f->navigations_refusees}});
        if (demande->value("fermer", false)) {
            // The same way as the window manager's close button.
            if (auto r = m_fenetres.fermer(label); !r) return repondre(s, {{"erreur", r.error()}});
            return repondre(s, {{"ok", nullptr}});
        }
        repondre(s, {{"erreur", "Demande illisible."}});
    }

    static void on_script(GObject* vue, GAsyncResult* resultat, gpointer donnees) {
        auto* s = static_cast<Session*>(donnees);
        gtk::GErreur e;
        auto valeur = gtk::GRef<JSCValue>::adopter(
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(vue), resultat, e.sortie()));
        if (!valeur) return repondre(s, {{"erreur", e.message()}});
        // An undefined result becomes JSON null. Any other result goes through its JSON text and
        // is parsed again strictly.
        gtk::GChaine json(jsc_value_is_undefined(valeur.get()) ? nullptr : jsc_value_to_json(valeur.get(), 0));
        auto lu = json ? lire_json_strict(json.get()) : Resultat<Json>(Json(nullptr));
        if (!lu) return repondre(s, {{"erreur", "Résultat illisible : " + lu.error()}});
        repondre(s, {{"ok", JsonOrdonne(*lu)}});
    }

    // Appends each chunk that cairo hands over and always reports success, so png ends up holding
    // the whole file.
    static cairo_status_t ecrire_png(void* tampon, const unsigned char* donnees, unsigned int n) {
        auto* octets = static_cast<std::vector<unsigned char>*>(tampon);
        octets->insert(octets->end(), donnees, donnees + n);
        return CAIRO_STATUS_SUCCESS;
    }

    static void on_capture(GObject* vue, GAsyncResult* resultat, gpointer donnees) {
        auto* s = static_cast<Session*>(donnees);
        gtk::GErreur e;
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(vue), resultat, e.sortie());
        if (!surface) return repondre(s, {{"erreur", e.message()}});
        std::vector<unsigned char> png;
        const cairo_status_t st = cairo_surface_write_to_png_stream(surface, &CanalControleTest::ecrire_png, &png);
        // The surface returned by the finish call is destroyed here on every path, after the PNG
        // has been written.
        cairo_surface_destroy(surface);
        if (st != CAIRO_STATUS_SUCCESS) return repondre(s, {{"erreur", cairo_status_to_string(st)}});
        gtk::GChaine b64(g_base64_encode(png.data(), png.size()));
        // The PNG bytes travel as base64 text in the "png" field.
        repondre(s, {{"png", gtk::texte(b64)}});
    }

    Application& m_app;
    FenetresWeb& m_fenetres;
    std::filesystem::path m_chemin;
    gtk::GRef<GSocketService> m_service;
};

}  // namespace

// The channel starts only if both the folder and the listener succeed. Otherwise the cause goes to
// stderr and the application runs without a channel.
std::unique_ptr<CanalControle> demarrer_canal_controle(Application& app, FenetresWeb& fenetres) {
    // Beside the single-instance key, where the tests look for it.
    auto dossier = dossier_de_session(app.dossiers(), app.contexte().identifiant);
    if (!dossier) {
        std::fprintf(stderr, "canal de contrôle : %s\n", dossier.error().c_str());
        return nullptr;
    }
    auto canal =
        std::make_unique<CanalControleTest>(app, fenetres, *dossier / (app.contexte().identifiant + ".controle"));
    if (auto r = canal->ecouter(); !r) {
        std::fprintf(stderr, "canal de contrôle : %s\n", r.error().c_str());
        return nullptr;
    }
    return canal;
}

}  // namespace pixomare
