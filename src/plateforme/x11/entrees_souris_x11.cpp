#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "plateforme/entrees_souris.hpp"
#include "plateforme/x11/x11.hpp"

namespace pixomare {
namespace {

using namespace x11;

// Core button numbers: 4 to 7 are the wheel, 8 and up the side buttons.
std::optional<BoutonSouris> bouton_x(unsigned numero) {
    switch (numero) {
        case 1:
            return BoutonSouris::gauche;
        case 2:
            return BoutonSouris::milieu;
        case 3:
            return BoutonSouris::droit;
        default:
            return std::nullopt;
    }
}

struct Tube {
    int lecture = -1, ecriture = -1;
    Tube() {
        int fd[2];
        if (::pipe2(fd, O_CLOEXEC | O_NONBLOCK) == 0) {
            lecture = fd[0];
            ecriture = fd[1];
        }
    }
    ~Tube() {
        if (lecture >= 0) ::close(lecture);
        if (ecriture >= 0) ::close(ecriture);
    }
    Tube(const Tube&) = delete;
    Tube& operator=(const Tube&) = delete;
};

// RECORD sees every device event of the server, whoever they go to, without
// taking them from anyone. The data connection only carries the recorded
// events; the control connection creates and ends the context.
class EcouteX11 : public EcouteSouris {
public:
    EcouteX11(Affichage controle, Affichage donnees, XRecordContext contexte, RecepteurSouris recepteur)
        : m_controle(std::move(controle)),
          m_donnees(std::move(donnees)),
          m_contexte(contexte),
          m_recepteur(std::move(recepteur)) {
        if (valide()) m_fil = std::thread([this] { boucle(); });
    }
    ~EcouteX11() override {
        m_arret = true;
        if (!m_fil.joinable()) return;
        [[maybe_unused]] const auto n = ::write(m_reveil.ecriture, "x", 1);
        m_fil.join();
    }

    bool valide() const { return m_reveil.lecture >= 0; }
    // Whether the server records for us: events sent after this are seen.
    bool attendre_debut() {
        auto pret = m_pret.get_future();
        return pret.wait_for(std::chrono::seconds(5)) == std::future_status::ready && pret.get();
    }

private:
    static void intercepter(XPointer fermeture, XRecordInterceptData* d) {
        auto* self = reinterpret_cast<EcouteX11*>(fermeture);
        if (d->category == XRecordStartOfData) self->m_debut_donnees = true;
        if (d->category == XRecordEndOfData) self->m_fin_donnees = true;
        if (d->category == XRecordFromServer && d->data_len * 4 >= sizeof(xEvent))
            self->traiter(*reinterpret_cast<const xEvent*>(d->data));
        XRecordFreeData(d);
    }

    void traiter(const xEvent& e) {
        EntreeSouris entree;
        entree.position = {e.u.keyButtonPointer.rootX, e.u.keyButtonPointer.rootY};
        switch (e.u.u.type & 0x7f) {
            case MotionNotify:
                break;
            case ButtonPress:
            case ButtonRelease: {
                const auto bouton = bouton_x(e.u.u.detail);
                if (!bouton) return;
                entree.bouton = *bouton;
                entree.geste = (e.u.u.type & 0x7f) == ButtonPress ? GesteSouris::appui : GesteSouris::relache;
                break;
            }
            default:
                return;
        }
        m_recepteur(entree);
    }

    void boucle() {
        Display* donnees = m_donnees.get();
        // No trap on the data connection: a trap syncs when it ends, which
        // waits for ever while the context holds that connection.
        PiegeErreurs piege(m_controle.get());
        const bool active = XRecordEnableContextAsync(donnees, m_contexte, &EcouteX11::intercepter,
                                                      reinterpret_cast<XPointer>(this)) != 0;
        XFlush(donnees);
        bool annonce = false;
        pollfd attentes[2] = {{ConnectionNumber(donnees), POLLIN, 0}, {m_reveil.lecture, POLLIN, 0}};
        while (active && !m_arret) {
            // Replies already read into Xlib's buffer come out first.
            XRecordProcessReplies(donnees);
            if (m_debut_donnees && !annonce) {
                annonce = true;
                m_pret.set_value(true);
            }
            if (::poll(attentes, 2, 200) < 0 && errno != EINTR) break;
            if (attentes[0].revents & (POLLHUP | POLLERR)) break;
        }
        if (!annonce) m_pret.set_value(false);
        // The server holds the data connection until the context is
        // disabled; its last word (end of data) is read before it closes.
        XRecordDisableContext(m_controle.get(), m_contexte);
        XSync(m_controle.get(), False);
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!m_fin_donnees && std::chrono::steady_clock::now() < limite) {
            XRecordProcessReplies(donnees);
            pollfd attente{ConnectionNumber(donnees), POLLIN, 0};
            ::poll(&attente, 1, 20);
        }
        XRecordFreeContext(m_controle.get(), m_contexte);
        XSync(m_controle.get(), False);
    }

    Affichage m_controle, m_donnees;
    XRecordContext m_contexte;
    RecepteurSouris m_recepteur;
    Tube m_reveil;
    std::atomic<bool> m_arret{false};
    bool m_debut_donnees = false, m_fin_donnees = false;
    std::promise<bool> m_pret;
    std::thread m_fil;
};

struct LibererPlage {
    void operator()(XRecordRange* p) const { XFree(p); }
};

class SourceEntreesX11 : public SourceEntreesSouris {
public:
    explicit SourceEntreesX11(std::string nom) : m_nom(std::move(nom)) {}

    Resultat<std::unique_ptr<EcouteSouris>> ecouter(RecepteurSouris recepteur) override {
        const char* nom = m_nom.empty() ? nullptr : m_nom.c_str();
        Affichage controle(XOpenDisplay(nom));
        Affichage donnees(XOpenDisplay(nom));
        if (!controle || !donnees) return Erreur("serveur X injoignable");
        int majeure = 0, mineure = 0;
        if (!XRecordQueryVersion(controle.get(), &majeure, &mineure))
            return Erreur("extension RECORD du serveur X absente");
        std::unique_ptr<XRecordRange, LibererPlage> plage(XRecordAllocRange());
        if (!plage) return Erreur("mémoire insuffisante");
        plage->device_events.first = ButtonPress;
        plage->device_events.last = MotionNotify;
        XRecordClientSpec clients = XRecordAllClients;
        XRecordRange* plages[] = {plage.get()};
        XRecordContext contexte = 0;
        {
            PiegeErreurs piege(controle.get());
            contexte = XRecordCreateContext(controle.get(), 0, &clients, 1, plages, 1);
            if (auto e = piege.synchroniser(); e || !contexte)
                return Erreur("écoute de la souris refusée par le serveur X" + (e ? " (" + *e + ")" : std::string()));
        }
        auto ecoute =
            std::make_unique<EcouteX11>(std::move(controle), std::move(donnees), contexte, std::move(recepteur));
        if (!ecoute->valide()) return Erreur("tube de réveil impossible à créer");
        if (!ecoute->attendre_debut()) return Erreur("écoute de la souris sans réponse du serveur X");
        return std::unique_ptr<EcouteSouris>(std::move(ecoute));
    }

private:
    std::string m_nom;
};

}  // namespace

std::unique_ptr<SourceEntreesSouris> creer_source_entrees_x11(std::string affichage) {
    return std::make_unique<SourceEntreesX11>(std::move(affichage));
}

}  // namespace pixomare
