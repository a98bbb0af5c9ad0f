#include "hote/serveur_media.hpp"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <vector>

#include "hote/origine.hpp"
#include "hote/plage.hpp"

namespace pixomare {
namespace {

constexpr size_t TETE_MAX = 16 * 1024;
constexpr guint DELAI_SOCKET_S = 30;
constexpr int FILS_MAX = 8;

struct Requete {
    std::string methode;
    std::string cible;
    std::optional<std::string> hote;
    std::optional<std::string> plage;
};

bool egal_sans_casse(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Same cost whatever the first differing byte.
bool egal_constant(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char d = 0;
    for (size_t i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}

std::optional<Requete> lire_tete(std::string_view tete) {
    Requete r;
    size_t fin_ligne = tete.find("\r\n");
    if (fin_ligne == std::string_view::npos) return std::nullopt;
    const std::string_view ligne = tete.substr(0, fin_ligne);
    const size_t e1 = ligne.find(' ');
    const size_t e2 = e1 == std::string_view::npos ? e1 : ligne.find(' ', e1 + 1);
    if (e2 == std::string_view::npos || ligne.substr(e2 + 1, 7) != "HTTP/1.") return std::nullopt;
    r.methode = ligne.substr(0, e1);
    r.cible = ligne.substr(e1 + 1, e2 - e1 - 1);
    size_t debut = fin_ligne + 2;
    while (debut < tete.size()) {
        fin_ligne = tete.find("\r\n", debut);
        if (fin_ligne == std::string_view::npos || fin_ligne == debut) break;
        const std::string_view champ = tete.substr(debut, fin_ligne - debut);
        debut = fin_ligne + 2;
        const size_t dp = champ.find(':');
        if (dp == std::string_view::npos) return std::nullopt;
        std::string_view valeur = champ.substr(dp + 1);
        valeur = rogner_espaces(valeur);
        const std::string_view nom = champ.substr(0, dp);
        if (egal_sans_casse(nom, "Host")) r.hote = std::string(valeur);
        else if (egal_sans_casse(nom, "Range")) r.plage = std::string(valeur);
    }
    return r;
}

bool ecrire(GOutputStream* sortie, const void* donnees, size_t n) {
    return g_output_stream_write_all(sortie, donnees, n, nullptr, nullptr, nullptr);
}

void envoyer_tete(GOutputStream* sortie, int statut, const std::vector<std::pair<std::string, std::string>>& entetes,
                  uint64_t longueur) {
    std::string tete = "HTTP/1.1 " + std::to_string(statut) + " " + raison_statut(statut) + "\r\n";
    for (const auto& [nom, valeur] : entetes) tete += nom + ": " + valeur + "\r\n";
    tete += "Content-Length: " + std::to_string(longueur) + "\r\n";
    tete += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    ecrire(sortie, tete.data(), tete.size());
}

}  // namespace

Resultat<std::unique_ptr<ServeurMedia>> ServeurMedia::demarrer(const PorteeFichiers& portee) {
    std::unique_ptr<ServeurMedia> s(new ServeurMedia(portee, jeton_aleatoire()));
    s->m_service = gtk::GRef<GSocketService>::adopter(g_threaded_socket_service_new(FILS_MAX));
    auto ip = gtk::GRef<GInetAddress>::adopter(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
    auto adresse = gtk::GRef<GSocketAddress>::adopter(g_inet_socket_address_new(ip.get(), 0));
    GSocketAddress* effective = nullptr;
    gtk::GErreur e;
    if (!g_socket_listener_add_address(G_SOCKET_LISTENER(s->m_service.get()), adresse.get(), G_SOCKET_TYPE_STREAM,
                                       G_SOCKET_PROTOCOL_TCP, nullptr, &effective, e.sortie()))
        return Echec("Serveur des vidéos", e.message());
    auto reelle = gtk::GRef<GSocketAddress>::adopter(effective);
    const auto port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(reelle.get()));
    s->m_hote = "127.0.0.1:" + std::to_string(port);
    s->m_origine = "http://" + s->m_hote;
    g_signal_connect(s->m_service.get(), "run", G_CALLBACK(&ServeurMedia::sur_connexion), s.get());
    g_socket_service_start(s->m_service.get());
    return s;
}

ServeurMedia::~ServeurMedia() {
    if (m_service) {
        g_socket_service_stop(m_service.get());
        g_socket_listener_close(G_SOCKET_LISTENER(m_service.get()));
        g_signal_handlers_disconnect_by_data(m_service.get(), this);
    }
}

gboolean ServeurMedia::sur_connexion(GThreadedSocketService*, GSocketConnection* connexion, GObject*, gpointer moi) {
    static_cast<const ServeurMedia*>(moi)->servir(connexion);
    return TRUE;
}

void ServeurMedia::servir(GSocketConnection* connexion) const {
    g_socket_set_timeout(g_socket_connection_get_socket(connexion), DELAI_SOCKET_S);
    GInputStream* entree = g_io_stream_get_input_stream(G_IO_STREAM(connexion));
    GOutputStream* sortie = g_io_stream_get_output_stream(G_IO_STREAM(connexion));

    std::string tete;
    char tampon[2048];
    while (tete.find("\r\n\r\n") == std::string::npos) {
        if (tete.size() > TETE_MAX) return envoyer_tete(sortie, 400, {}, 0);
        const gssize n = g_input_stream_read(entree, tampon, sizeof tampon, nullptr, nullptr);
        if (n <= 0) return;
        tete.append(tampon, static_cast<size_t>(n));
    }
    const auto requete = lire_tete(tete);
    if (!requete) return envoyer_tete(sortie, 400, {}, 0);
    if (!requete->hote || *requete->hote != m_hote) return envoyer_tete(sortie, 403, {}, 0);

    // "/<token>/<encoded path>", with an optional query (the pages' "?v=").
    std::string_view cible = requete->cible;
    cible = cible.substr(0, cible.find_first_of("?#"));
    const std::string prefixe = "/" + m_jeton;
    if (cible.size() <= prefixe.size() || !egal_constant(cible.substr(0, prefixe.size()), prefixe) ||
        cible[prefixe.size()] != '/')
        return envoyer_tete(sortie, 404, {}, 0);

    ReponseFichier r = repondre_fichier(m_portee, requete->methode, cible.substr(prefixe.size()), requete->plage);
    envoyer_tete(sortie, r.statut, r.entetes, r.statut == 200 || r.statut == 206 ? r.longueur : 0);
    if (!r.avec_corps) return;

    std::vector<char> bloc(64 * 1024);
    uint64_t position = r.debut, reste = r.longueur;
    while (reste > 0) {
        const size_t voulu = static_cast<size_t>(std::min<uint64_t>(reste, bloc.size()));
        const ssize_t lu = ::pread(r.fichier.fd(), bloc.data(), voulu, static_cast<off_t>(position));
        if (lu <= 0 || !ecrire(sortie, bloc.data(), static_cast<size_t>(lu))) return;
        position += static_cast<uint64_t>(lu);
        reste -= static_cast<uint64_t>(lu);
    }
}

}  // namespace pixomare
