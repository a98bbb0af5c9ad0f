/*
 * A client for a control channel that exchanges one JSON object per line over a Unix socket.
 * connecter retries until the server listens or the delay runs out. demander tags each request
 * with a fresh id and sends it as one line. It then reads lines until one carries that id, keeping
 * any bytes left over in m_tampon for the next call. The other methods build their request on
 * demander, turn an "erreur" field into an error, and take their result from "ok" or "png".
 */
#include "outils/controle.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "commun/base64.hpp"

namespace pixomare::test {

Resultat<std::unique_ptr<ClientControle>> ClientControle::connecter(const std::filesystem::path& chemin,
                                                                    std::chrono::milliseconds delai) {
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, so a path exactly its size is refused.
    if (chemin.native().size() >= sizeof adresse.sun_path) return Erreur("chemin de socket trop long");
    std::strcpy(adresse.sun_path, chemin.c_str());
    const auto fin = std::chrono::steady_clock::now() + delai;
    // Tries again every 20 ms while the server is not yet listening. Each attempt uses a new
    // socket, and the failed one is closed. The error reported at the deadline is that of the last
    // attempt.
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return Erreur(std::strerror(errno));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0)
            return std::unique_ptr<ClientControle>(new ClientControle(fd));
        // errno is saved before close, which could change it.
        const int e = errno;
        ::close(fd);
        if (std::chrono::steady_clock::now() >= fin)
            return Erreur("connexion au canal de contrôle : " + std::string(std::strerror(e)));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

ClientControle::~ClientControle() { ::close(m_fd); }

Resultat<Json> ClientControle::demander(Json demande, std::chrono::milliseconds delai) {
    const uint64_t id = ++m_dernier_id;
    demande["id"] = id;
    const std::string ligne = demande.dump() + "\n";
    size_t ecrit = 0;
    while (ecrit < ligne.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE. The loop also
        // completes partial sends.
        const ssize_t n = ::send(m_fd, ligne.data() + ecrit, ligne.size() - ecrit, MSG_NOSIGNAL);
        if (n <= 0) return Erreur("canal de contrôle fermé");
        ecrit += static_cast<size_t>(n);
    }
    const auto fin = std::chrono::steady_clock::now() + delai;
    for (;;) {
        const auto nl = m_tampon.find('\n');
        if (nl != std::string::npos) {
            const std::string texte = m_tampon.substr(0, nl);
            m_tampon.erase(0, nl + 1);
            auto reponse = lire_json_strict(texte);
            // A late answer to an earlier request that timed out.
            if (reponse && reponse->is_object() && reponse->value("id", Json()) != Json(id)) continue;
            return reponse;
        }
        const auto reste =
            std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
        if (reste.count() <= 0) return Erreur("pas de réponse du canal de contrôle");
        pollfd p{m_fd, POLLIN, 0};
        // On a poll timeout or interruption, the loop goes back to the top. There the buffer and
        // the deadline are checked again.
        if (::poll(&p, 1, static_cast<int>(reste.count())) <= 0) continue;
        char tampon[65536];
        const ssize_t n = ::recv(m_fd, tampon, sizeof tampon, 0);
        if (n <= 0) return Erreur("canal de contrôle fermé");
        m_tampon.append(tampon, static_cast<size_t>(n));
    }
}

Resultat<Json> ClientControle::executer(std::string_view label, std::string_view script,
                                        std::chrono::milliseconds delai) {
    auto r = demander(Json{{"label", label}, {"script", script}}, delai);
    if (!r) return r;
    // An "erreur" field takes precedence over any "ok" value.
    if (r->contains("erreur")) return Erreur((*r)["erreur"].get<std::string>());
    return (*r)["ok"];
}

bool ClientControle::attendre_vrai(std::string_view label, std::string_view script, std::chrono::milliseconds delai) {
    const auto fin = std::chrono::steady_clock::now() + delai;
    do {
        // Each try is given the full delay, so the whole wait can exceed `delai` by up to one
        // call.
        auto r = executer(label, script, delai);
        // Only a JSON true ends the wait. Errors and any other value lead to another try after 20
        // ms.
        if (r && *r == Json(true)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < fin);
    return false;
}

Resultat<std::vector<uint8_t>> ClientControle::capturer(std::string_view label, std::chrono::milliseconds delai) {
    auto r = demander(Json{{"label", label}, {"capture", true}}, delai);
    if (!r) return Erreur(r.error());
    if (r->contains("erreur")) return Erreur((*r)["erreur"].get<std::string>());
    // The "png" field is base64 text, decoded into the image's bytes.
    return pixomare::decoder_base64((*r)["png"].get<std::string>());
}

Resultat<void> ClientControle::fermer(std::string_view label, std::chrono::milliseconds delai) {
    auto r = demander(Json{{"label", label}, {"fermer", true}}, delai);
    if (!r) return Erreur(r.error());
    if (r->contains("erreur")) return Erreur((*r)["erreur"].get<std::string>());
    return {};
}

Resultat<int> ClientControle::navigations_refusees(std::string_view label, std::chrono::milliseconds delai) {
    auto r = demander(Json{{"label", label}, {"navigations_refusees", true}}, delai);
    if (!r) return Erreur(r.error());
    if (r->contains("erreur")) return Erreur((*r)["erreur"].get<std::string>());
    // A missing or non-integer "ok" is refused before get<int> is called.
    if (!r->contains("ok") || !(*r)["ok"].is_number_integer()) return Erreur("réponse illisible");
    return (*r)["ok"].get<int>();
}

Resultat<void> ClientControle::choisir_menu(std::string_view id, std::chrono::milliseconds delai) {
    // Menu requests carry only the item id, with no window label.
    auto r = demander(Json{{"menu", id}}, delai);
    if (!r) return Erreur(r.error());
    if (r->contains("erreur")) return Erreur((*r)["erreur"].get<std::string>());
    return {};
}

}  // namespace pixomare::test
