/*
 * Keeps one running instance per identifier and passes later launches to it over a Unix socket.
 * acquerir takes an exclusive non-blocking flock on the .lock file. The winner binds the .sock
 * path and starts a thread that accepts hand-overs: it reads a JSON object with the arguments and
 * current folder, answers "ok" and calls sur_seconde. A launch that finds the lock held instead
 * connects, sends its own JSON, waits briefly for the answer and reports that the program already
 * runs. liberer stops the thread, removes the socket and drops the lock.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>
#include <utility>

#include "commun/cause_systeme.hpp"
#include "commun/json_strict.hpp"
#include "commun/rappel_c.hpp"
#include "plateforme/instance_unique.hpp"

namespace pixomare {
namespace {

std::string erreur_systeme(std::string_view quoi) { return std::string(quoi) + " : " + cause_systeme(errno); }

// sun_path must keep room for the terminating zero that memset supplies, so a path of its full
// size is refused.
bool adresse(const std::filesystem::path& chemin, sockaddr_un& a) {
    std::memset(&a, 0, sizeof a);
    a.sun_family = AF_UNIX;
    const std::string s = chemin.string();
    if (s.size() >= sizeof a.sun_path) return false;
    std::memcpy(a.sun_path, s.data(), s.size());
    return true;
}

// A hand-over is small and comes at once: a peer that stays silent, or
// trickles, is cut off at the deadline so it cannot hold the next launch.
constexpr auto DELAI_TRANSMISSION = std::chrono::seconds(2);
constexpr size_t TRANSMISSION_MAX = 1u << 20;

// Returns what arrived before end of stream, an error, the overall deadline, or going over
// TRANSMISSION_MAX; the limit can be passed by at most one 4096-byte read. The deadline bounds the
// whole read, not each poll.
std::string lire_tout(int fd, std::chrono::milliseconds delai) {
    const auto fin = std::chrono::steady_clock::now() + delai;
    std::string texte;
    char tampon[4096];
    for (;;) {
        const auto reste =
            std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
        if (reste.count() <= 0) break;
        pollfd attente{fd, POLLIN, 0};
        const int p = ::poll(&attente, 1, static_cast<int>(reste.count()));
        if (p < 0 && errno == EINTR) continue;
        if (p <= 0) break;
        const ssize_t n = ::read(fd, tampon, sizeof tampon);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        texte.append(tampon, static_cast<size_t>(n));
        if (texte.size() > TRANSMISSION_MAX) break;
    }
    return texte;
}

void ecrire_tout(int fd, std::string_view texte) {
    while (!texte.empty()) {
        // The peer may have gone after its deadline: no SIGPIPE for that.
        const ssize_t n = ::send(fd, texte.data(), texte.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // Any other failure stops sending without telling the caller.
        if (n <= 0) return;
        texte.remove_prefix(static_cast<size_t>(n));
    }
}

class InstanceUniqueUnix final : public InstanceUnique {
public:
    // Both files live in dossier and are named after identifiant, so launches with the same
    // identifier meet.
    InstanceUniqueUnix(std::filesystem::path dossier, std::string identifiant)
        : m_verrou_chemin(dossier / (identifiant + ".lock")), m_socket_chemin(dossier / (identifiant + ".sock")) {}

    ~InstanceUniqueUnix() override { liberer(); }

    void liberer() override {
        // Shutting down the listening socket wakes the thread blocked in accept, so it can end and
        // be joined before the socket is closed.
        if (m_ecoute >= 0) {
            ::shutdown(m_ecoute, SHUT_RDWR);
            if (m_fil.joinable()) m_fil.join();
            ::close(std::exchange(m_ecoute, -1));
            ::unlink(m_socket_chemin.c_str());
        }
        // Closing the only descriptor of the lock file drops the lock.
        if (m_verrou >= 0) ::close(std::exchange(m_verrou, -1));
    }

    Resultat<Issue> acquerir(const SecondLancement& moi, std::function<void(SecondLancement)> sur_seconde) override {
        // The lock file is created if missing and never removed; the lock belongs to this open
        // descriptor.
        m_verrou = ::open(m_verrou_chemin.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_verrou < 0)
            return Erreur(erreur_systeme("Verrou d'instance " + m_verrou_chemin.string() + " impossible à ouvrir"));
        if (::flock(m_verrou, LOCK_EX | LOCK_NB) != 0) {
            // EWOULDBLOCK means another process holds the lock; any other failure is an error.
            if (errno != EWOULDBLOCK) return Erreur(erreur_systeme("Verrou d'instance impossible"));
            PIX_VERIFIER(transmettre(moi));
            return Issue::deja_lancee;
        }
        PIX_VERIFIER(ecouter(std::move(sur_seconde)));
        return Issue::premiere;
    }

private:
    Resultat<void> transmettre(const SecondLancement& moi) {
        sockaddr_un a;
        if (!adresse(m_socket_chemin, a)) return Erreur("Chemin de l'instance trop long : " + m_socket_chemin.string());
        // dossier carries this launch's current folder.
        const nlohmann::json message = {{"arguments", moi.arguments}, {"dossier", moi.dossier_courant}};
        // The first process may hold the lock before its socket listens.
        for (int essai = 0; essai < 100; ++essai) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) return Erreur(erreur_systeme("Socket d'instance impossible"));
            if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                // Invalid UTF-8 is replaced instead of throwing. Shutting the write side then
                // tells the reader that the message is whole.
                ecrire_tout(fd, message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
                ::shutdown(fd, SHUT_WR);
                // The message is in the socket: a slow answer need not keep this process.
                lire_tout(fd, DELAI_TRANSMISSION);
                ::close(fd);
                return {};
            }
            ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Reached after 100 tries 50 ms apart, about five seconds in all.
        return Erreur("L'instance déjà lancée ne répond pas.");
    }

    Resultat<void> ecouter(std::function<void(SecondLancement)> sur_seconde) {
        sockaddr_un a;
        if (!adresse(m_socket_chemin, a)) return Erreur("Chemin de l'instance trop long : " + m_socket_chemin.string());
        ::unlink(m_socket_chemin.c_str());  // left by a process that died; we hold the lock
        m_ecoute = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_ecoute < 0) return Erreur(erreur_systeme("Socket d'instance impossible"));
        // After binding, the socket file is limited to its owner.
        if (::bind(m_ecoute, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_ecoute, 8) != 0)
            return Erreur(erreur_systeme("Écoute de l'instance impossible"));
        ::chmod(m_socket_chemin.c_str(), 0600);
        try {
            m_fil = std::thread([this, sur_seconde = std::move(sur_seconde)] {
                for (;;) {
                    // Blocks until a launch connects; liberer's shutdown makes this fail and the
                    // thread return.
                    const int client = ::accept4(m_ecoute, nullptr, nullptr, SOCK_CLOEXEC);
                    if (client < 0) {
                        // Transient failures retry; anything else ends the thread.
                        if (errno == EINTR || errno == ECONNABORTED) continue;
                        return;
                    }
                    // A throw costs this hand-over only, never the thread.
                    sans_exception([&] {
                        std::string texte;
                        try {
                            texte = lire_tout(client, DELAI_TRANSMISSION);
                            // The reply goes out only after the peer closed its side or the
                            // deadline passed.
                            ecrire_tout(client, "ok\n");
                        } catch (...) {
                            ::close(client);
                            // The client is closed before the exception leaves.
                            throw;
                        }
                        ::close(client);
                        // Only a whole hand-over is a second launch; a peer cut
                        // off at the deadline is not.
                        const auto j = lire_json_strict(texte);
                        // Invalid JSON, or anything but an object, is dropped silently.
                        if (!j || !j->is_object()) return;
                        SecondLancement recu;
                        // Missing or mistyped fields keep their defaults, and non-string arguments
                        // are skipped.
                        if (auto it = j->find("arguments"); it != j->end() && it->is_array())
                            for (const auto& x : *it)
                                if (x.is_string()) recu.arguments.push_back(x.get<std::string>());
                        if (auto it = j->find("dossier"); it != j->end() && it->is_string())
                            recu.dossier_courant = it->get<std::string>();
                        // Runs on the listener thread, one hand-over at a time, so the callback
                        // must cope with being called from there.
                        sur_seconde(std::move(recu));
                    });
                }
            });
        } catch (const std::system_error& e) {
            // std::thread throws system_error when the thread cannot start.
            return Echec("Écoute de l'instance", cause_systeme(e.code()));
        }
        return {};
    }

    std::filesystem::path m_verrou_chemin;
    std::filesystem::path m_socket_chemin;
    int m_verrou = -1;
    int m_ecoute = -1;
    std::thread m_fil;
};

}  // namespace

// Nothing is opened until acquerir is called.
std::unique_ptr<InstanceUnique> creer_instance_unique(std::filesystem::path dossier, std::string identifiant) {
    return std::make_unique<InstanceUniqueUnix>(std::move(dossier), std::move(identifiant));
}

}  // namespace pixomare
