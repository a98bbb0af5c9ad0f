#include "hote/serveur_media.hpp"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <future>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "commun/cause_systeme.hpp"
#include "commun/rappel_c.hpp"
#include "hote/origine.hpp"
#include "hote/plage.hpp"

namespace pixomare {
namespace {

// A head that passes 16 KiB without its blank line gets 400.
constexpr size_t TETE_MAX = 16 * 1024;
// The same buffer size serves for reading the head and for each block of the file sent.
constexpr size_t BLOC = 64 * 1024;
// The whole request head must come within this; then each block of the
// answer must leave within DELAI_ENVOI_S.
constexpr guint DELAI_TETE_S = 10;
// armer restarts before every write, so the 30 s limit applies per block and not to the whole
// answer.
constexpr guint DELAI_ENVOI_S = 30;

struct Requete {
    std::string methode;
    std::string cible;
    std::optional<std::string> hote;
    std::optional<std::string> plage;
};

// ASCII case-insensitive, for header names: "host" matches "Host".
bool egal_sans_casse(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Same cost whatever the first differing byte.
bool egal_constant(std::string_view a, std::string_view b) {
    // The length is not hidden: a size mismatch returns at once. Otherwise the XOR of every byte
    // pair is ORed into d, so the loop never stops early.
    if (a.size() != b.size()) return false;
    unsigned char d = 0;
    for (size_t i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}

// "GET /t/a HTTP/1.1" gives methode "GET" and cible "/t/a". The request line needs two spaces and
// "HTTP/1." after the second. A field without a colon rejects the whole head. Of all fields, only
// Host and Range are kept, and a repeated one keeps its last value.
std::optional<Requete> lire_tete(std::string_view tete) {
    Requete r;
    size_t fin_ligne = tete.find("\r\n");
    if (fin_ligne == std::string_view::npos) return std::nullopt;
    const std::string_view ligne = tete.substr(0, fin_ligne);
    const size_t e1 = ligne.find(' ');
    const size_t e2 = e1 == std::string_view::npos ? e1 : ligne.find(' ', e1 + 1);
    // When e1 is npos, e2 is npos too, so a line with no space is also rejected here.
    if (e2 == std::string_view::npos || ligne.substr(e2 + 1, 7) != "HTTP/1.") return std::nullopt;
    r.methode = ligne.substr(0, e1);
    r.cible = ligne.substr(e1 + 1, e2 - e1 - 1);
    size_t debut = fin_ligne + 2;
    while (debut < tete.size()) {
        fin_ligne = tete.find("\r\n", debut);
        // Reading stops at the blank line that ends the head, so any bytes after it are ignored.
        if (fin_ligne == std::string_view::npos || fin_ligne == debut) break;
        const std::string_view champ = tete.substr(debut, fin_ligne - debut);
        debut = fin_ligne + 2;
        const size_t dp = champ.find(':');
        if (dp == std::string_view::npos) return std::nullopt;
        std::string_view valeur = champ.substr(dp + 1);
        valeur = rogner_espaces(valeur);
        const std::string_view nom = champ.substr(0, dp);
        if (egal_sans_casse(nom, "Host"))
            r.hote = std::string(valeur);
        else if (egal_sans_casse(nom, "Range"))
            r.plage = std::string(valeur);
    }
    return r;
}

// Content-Length is always written, 0 for an error. no-store and Connection: close mean each
// connection serves a single request.
std::string tete_reponse(int statut, const std::vector<std::pair<std::string, std::string>>& entetes,
                         uint64_t longueur) {
    std::string tete = "HTTP/1.1 " + std::to_string(statut) + " " + raison_statut(statut) + "\r\n";
    for (const auto& [nom, valeur] : entetes) tete += nom + ": " + valeur + "\r\n";
    tete += "Content-Length: " + std::to_string(longueur) + "\r\n";
    tete += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    return tete;
}

}  // namespace

// One client, from its accept to its close, on the server's thread. Exactly
// one read or write is pending at a time; the deadline cancels it.
struct ServeurMedia::Connexion {
    ServeurMedia& serveur;
    gtk::GRef<GSocketConnection> socket;
    gtk::GRef<GCancellable> annulation = gtk::GRef<GCancellable>::adopter(g_cancellable_new());
    // The armed timeout source, owned here, or null when no deadline runs.
    GSource* delai = nullptr;
    std::string tete;
    std::vector<char> tampon = std::vector<char>(BLOC);
    // Holds the head text while its asynchronous write reads from it.
    std::string envoi;
    ReponseFichier reponse;
    // position is the next file offset to read; reste is the number of body bytes still to send.
    uint64_t position = 0, reste = 0;

    // Registered in the server's set so that shutdown can cancel it and know when the last one is
    // gone.
    Connexion(ServeurMedia& s, GSocketConnection* c) : serveur(s), socket(gtk::GRef<GSocketConnection>::prendre(c)) {
        serveur.m_connexions.insert(this);
    }

    ~Connexion() {
        // Disarmed first, so the timeout can never cancel through a deleted connection.
        armer(0);
        g_io_stream_close(G_IO_STREAM(socket.get()), nullptr, nullptr);
        serveur.m_connexions.erase(this);
        // During shutdown, the last connection to go quits the server loop.
        if (serveur.m_arret && serveur.m_connexions.empty()) g_main_loop_quit(serveur.m_boucle);
    }

    // armer(0) only removes the deadline; any other value replaces the running one.
    void armer(guint secondes) {
        if (delai) {
            g_source_destroy(delai);
            g_source_unref(delai);
            delai = nullptr;
        }
        if (secondes == 0) return;
        delai = g_timeout_source_new_seconds(secondes);
        g_source_set_callback(
            delai,
            [](gpointer moi) -> gboolean {
                // Cancelling makes the pending read or write fail, and its callback then deletes
                // the connection.
                g_cancellable_cancel(static_cast<Connexion*>(moi)->annulation.get());
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
        // Attached to the server's context, so it fires on the server thread.
        g_source_attach(delai, serveur.m_contexte);
    }

    GInputStream* entree() { return g_io_stream_get_input_stream(G_IO_STREAM(socket.get())); }
    GOutputStream* sortie() { return g_io_stream_get_output_stream(G_IO_STREAM(socket.get())); }

    void commencer() {
        armer(DELAI_TETE_S);
        lire();
    }

    void lire() {
        g_input_stream_read_async(
            entree(), tampon.data(), tampon.size(), G_PRIORITY_DEFAULT, annulation.get(),
            [](GObject* flux, GAsyncResult* res, gpointer moi) {
                auto* c = static_cast<Connexion*>(moi);
                // When sur_lu ends the connection itself it has already deleted it and still
                // returns true, so this delete happens only on a throw.
                if (!sans_exception(false, [&] {
                        c->sur_lu(G_INPUT_STREAM(flux), res);
                        return true;
                    }))
                    delete c;
            },
            this);
    }

    void sur_lu(GInputStream* flux, GAsyncResult* res) {
        const gssize n = g_input_stream_read_finish(flux, res, nullptr);
        // End of stream, a read error and cancellation by the deadline all close the connection.
        if (n <= 0) return delete this;
        tete.append(tampon.data(), static_cast<size_t>(n));
        if (tete.find("\r\n\r\n") != std::string::npos) return repondre();
        // reste is still 0 here, so the connection closes once the 400 is written.
        if (tete.size() > TETE_MAX) return envoyer_tete(400, {}, 0);
        lire();
    }

    void repondre() {
        const auto requete = lire_tete(tete);
        if (!requete) return envoyer_tete(400, {}, 0);
        if (!requete->hote || *requete->hote != serveur.m_hote) return envoyer_tete(403, {}, 0);
        // "/<token>/<encoded path>", with an optional query (the pages' "?v=").
        std::string_view cible = requete->cible;
        // "/tok/home/a.mp4?v=3" becomes "/tok/home/a.mp4", and "/home/a.mp4" is passed on below.
        cible = cible.substr(0, cible.find_first_of("?#"));
        const std::string prefixe = "/" + serveur.m_jeton;
        // The slash after the token is required, so "/tokX/..." fails; a bare "/tok" fails on
        // size.
        if (cible.size() <= prefixe.size() || !egal_constant(cible.substr(0, prefixe.size()), prefixe) ||
            cible[prefixe.size()] != '/')
            return envoyer_tete(404, {}, 0);
        reponse = repondre_fichier(serveur.m_portee, requete->methode, cible.substr(prefixe.size()), requete->plage);
        position = reponse.debut;
        // With no body to send, reste of 0 makes sur_ecrit close right after the head.
        reste = reponse.avec_corps ? reponse.longueur : 0;
        // Only 200 and 206 declare the body length; every other status declares 0.
        envoyer_tete(reponse.statut, reponse.entetes,
                     reponse.statut == 200 || reponse.statut == 206 ? reponse.longueur : 0);
    }

    void envoyer_tete(int statut, const std::vector<std::pair<std::string, std::string>>& entetes, uint64_t longueur) {
        envoi = tete_reponse(statut, entetes, longueur);
        ecrire(envoi.data(), envoi.size());
    }

    void ecrire(const char* donnees, size_t n) {
        // Each write gets its own deadline.
        armer(DELAI_ENVOI_S);
        g_output_stream_write_all_async(
            sortie(), donnees, n, G_PRIORITY_DEFAULT, annulation.get(),
            [](GObject* flux, GAsyncResult* res, gpointer moi) {
                auto* c = static_cast<Connexion*>(moi);
                // A throw leaves the connection alive: it closes.
                if (!sans_exception(false, [&] {
                        c->sur_ecrit(G_OUTPUT_STREAM(flux), res);
                        return true;
                    }))
                    delete c;
            },
            this);
    }

    void sur_ecrit(GOutputStream* flux, GAsyncResult* res) {
        // Closes after a failed write, or once the head or the last block is out with nothing
        // left.
        if (!g_output_stream_write_all_finish(flux, res, nullptr, nullptr) || reste == 0) return delete this;
        // A regular file (checked when opened): pread does not wait on a peer.
        const size_t voulu = static_cast<size_t>(std::min<uint64_t>(reste, tampon.size()));
        // pread reads at an explicit offset, so the descriptor's own position never matters.
        const ssize_t lu = ::pread(reponse.fichier.fd(), tampon.data(), voulu, static_cast<off_t>(position));
        // A read error, or the end of the file coming early, closes the connection.
        if (lu <= 0) return delete this;
        position += static_cast<uint64_t>(lu);
        reste -= static_cast<uint64_t>(lu);
        // With reste at 100000, this sends 65536 bytes and then 34464; the write after that finds
        // reste 0 and closes.
        ecrire(tampon.data(), static_cast<size_t>(lu));
    }
};

Resultat<std::unique_ptr<ServeurMedia>> ServeurMedia::demarrer(const PorteeFichiers& portee) {
    std::unique_ptr<ServeurMedia> s(new ServeurMedia(portee, jeton_aleatoire()));
    s->m_contexte = g_main_context_new();
    s->m_boucle = g_main_loop_new(s->m_contexte, FALSE);
    // The service accepts in the context that is the thread's default when
    // its listening address is added.
    g_main_context_push_thread_default(s->m_contexte);
    s->m_service = gtk::GRef<GSocketService>::adopter(g_socket_service_new());
    auto ip = gtk::GRef<GInetAddress>::adopter(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
    auto adresse = gtk::GRef<GSocketAddress>::adopter(g_inet_socket_address_new(ip.get(), 0));
    GSocketAddress* effective = nullptr;
    gtk::GErreur e;
    // Port 0 lets the system choose; effective receives the address actually bound.
    if (!g_socket_listener_add_address(G_SOCKET_LISTENER(s->m_service.get()), adresse.get(), G_SOCKET_TYPE_STREAM,
                                       G_SOCKET_PROTOCOL_TCP, nullptr, &effective, e.sortie())) {
        // The context is popped on both paths, so the caller's default context comes back.
        g_main_context_pop_thread_default(s->m_contexte);
        return Echec("Serveur des vidéos", e.message());
    }
    g_main_context_pop_thread_default(s->m_contexte);
    auto reelle = gtk::GRef<GSocketAddress>::adopter(effective);
    const auto port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(reelle.get()));
    // This exact text is what repondre compares the Host header against.
    s->m_hote = "127.0.0.1:" + std::to_string(port);
    s->m_origine = "http://" + s->m_hote;
    // The service has not started yet; connections arrive on the server thread once the thread
    // starts it.
    g_signal_connect(s->m_service.get(), "incoming", G_CALLBACK(&ServeurMedia::sur_connexion), s.get());
    // A raw pointer, because the destructor joins the thread before the object goes away.
    ServeurMedia* brut = s.get();
    try {
        s->m_fil = std::thread([brut] {
            g_main_context_push_thread_default(brut->m_contexte);
            g_socket_service_start(brut->m_service.get());
            g_main_loop_run(brut->m_boucle);
            g_main_context_pop_thread_default(brut->m_contexte);
        });
    } catch (const std::system_error& e) {
        // The failed thread is not joinable, so destroying s only releases the service, the loop
        // and the context.
        return Echec("Serveur des vidéos", cause_systeme(e.code()));
    }
    return s;
}

void ServeurMedia::arreter_sur_son_fil() {
    // m_arret makes sur_connexion ignore late arrivals and lets the last Connexion quit the loop.
    m_arret = true;
    g_socket_service_stop(m_service.get());
    g_socket_listener_close(G_SOCKET_LISTENER(m_service.get()));
    g_signal_handlers_disconnect_by_data(m_service.get(), this);
    // With no connection open, the loop quits at once.
    if (m_connexions.empty()) return g_main_loop_quit(m_boucle);
    // Each cancelled connection ends in its callback; the last one quits.
    for (Connexion* c : m_connexions) g_cancellable_cancel(c->annulation.get());
}

ServeurMedia::~ServeurMedia() {
    if (m_fil.joinable()) {
        // The call is queued on the server's context; join then waits until its loop has quit.
        g_main_context_invoke(
            m_contexte,
            [](gpointer moi) -> gboolean {
                static_cast<ServeurMedia*>(moi)->arreter_sur_son_fil();
                return G_SOURCE_REMOVE;
            },
            this);
        m_fil.join();
    }
    // The service is released before the loop and the context it was attached to.
    m_service = {};
    if (m_boucle) g_main_loop_unref(m_boucle);
    if (m_contexte) g_main_context_unref(m_contexte);
}

gboolean ServeurMedia::sur_connexion(GSocketService*, GSocketConnection* connexion, GObject*, gpointer moi) {
    auto* serveur = static_cast<ServeurMedia*>(moi);
    // Once stopping, no Connexion is created for a late arrival.
    if (serveur->m_arret) return TRUE;
    // A refused connection is closed by the service once unclaimed.
    return sans_exception(FALSE, [&] {
        (new Connexion(*serveur, connexion))->commencer();
        // TRUE claims the connection; a throw from the constructor or from commencer yields FALSE.
        return TRUE;
    });
}

}  // namespace pixomare
