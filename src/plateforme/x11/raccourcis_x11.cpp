/*
 * Provides global keyboard shortcuts and mouse-button grabs on an X display, using its own
 * connection and one event thread. Only that thread touches the connection. Public methods wrap
 * their work in a closure through `executer`, which queues it, writes a byte to a non-blocking
 * wake-up pipe, and waits on a future. `boucle` polls both the pipe and the X socket, feeds X
 * events to `traiter`, and runs the queued closures. Each grab is sent as XCB checked requests,
 * once per Caps Lock/Num Lock variant, so a refusal is seen and the variants already granted are
 * released. The factory opens the display and pipe; the destructor stops the thread before closing
 * the pipe.
 */
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "commun/cause_systeme.hpp"
#include "commun/rappel_c.hpp"
#include "plateforme/raccourcis_globaux.hpp"
#include "plateforme/x11/touches_x11.hpp"
#include "plateforme/x11/x11.hpp"

namespace pixomare {
namespace {

using x11::PiegeErreurs;

// A grab's refusal is read from its own checked requests: GTK swaps the
// process's X error handler around its traps on the main thread, and an
// error delivered to GTK's handler meanwhile made a refused grab look
// granted. Gives the first error's code, if any.
template <class Envoyer>
std::optional<uint8_t> saisir_verifie(Display* d, const std::vector<unsigned>& variantes, Envoyer envoyer) {
    // Every request is sent before any is checked. Every cookie is then checked so none stays
    // pending, and only the first error code is kept.
    xcb_connection_t* c = XGetXCBConnection(d);
    std::vector<xcb_void_cookie_t> demandes;
    demandes.reserve(variantes.size());
    for (unsigned v : variantes) demandes.push_back(envoyer(c, v));
    std::optional<uint8_t> code;
    for (const auto& demande : demandes) {
        // The error is allocated by XCB and the caller must free it.
        if (xcb_generic_error_t* e = xcb_request_check(c, demande)) {
            if (!code) code = e->error_code;
            std::free(e);
        }
    }
    return code;
}

std::string texte_erreur_x(Display* d, uint8_t code) {
    // The zeroed buffer keeps the text terminated even if nothing is written.
    char message[256] = {};
    XGetErrorText(d, code, message, sizeof message);
    return message;
}

// Button numbers of the core protocol: 2 middle, 8 back, 9 forward.
unsigned bouton_x(uint8_t bouton) {
    // Any other button gives 0, which callers treat as unknown.
    switch (bouton) {
        case BOUTON_MOLETTE:
            return 2;
        case BOUTON_4:
            return 8;
        case BOUTON_5:
            return 9;
        default:
            return 0;
    }
}

uint8_t bouton_de_x(unsigned b) {
    switch (b) {
        case 2:
            return BOUTON_MOLETTE;
        case 8:
            return BOUTON_4;
        case 9:
            return BOUTON_5;
        default:
            return 0;
    }
}

unsigned masque_x(uint32_t m) {
    unsigned x = 0;
    if (m & MODIF_CTRL) x |= ControlMask;
    if (m & MODIF_ALT) x |= Mod1Mask;
    if (m & MODIF_SHIFT) x |= ShiftMask;
    if (m & MODIF_SUPER) x |= Mod4Mask;
    return x;
}

uint32_t modificateurs_de_x(unsigned x) {
    uint32_t m = 0;
    if (x & ControlMask) m |= MODIF_CTRL;
    if (x & Mod1Mask) m |= MODIF_ALT;
    if (x & ShiftMask) m |= MODIF_SHIFT;
    if (x & Mod4Mask) m |= MODIF_SUPER;
    return m;
}

// Applied to event state before matching, so Lock, Num Lock and other bits cannot break a match.
constexpr unsigned MASQUES_UTILES = ControlMask | Mod1Mask | ShiftMask | Mod4Mask;

// The modifier bit that Num Lock sets on this server, 0 when none does.
unsigned masque_num_lock(Display* d) {
    XModifierKeymap* carte = XGetModifierMapping(d);
    if (!carte) return 0;
    unsigned masque = 0;
    const KeyCode num = XKeysymToKeycode(d, XK_Num_Lock);
    // The loop is skipped when Num Lock has no keycode. Each of the 8 modifier rows has
    // `max_keypermod` slots. Example: Num Lock found in row 4 gives 1<<4, which is Mod2Mask.
    for (int mod = 0; mod < 8 && num; ++mod)
        for (int i = 0; i < carte->max_keypermod; ++i)
            if (carte->modifiermap[mod * carte->max_keypermod + i] == num) masque = 1u << mod;
    XFreeModifiermap(carte);
    return masque;
}

class RaccourcisX11 final : public RaccourcisGlobaux {
public:
    RaccourcisX11(x11::Affichage d, int reveil_lecture, int reveil_ecriture)
        : m_d(std::move(d)),
          m_racine(DefaultRootWindow(m_d.get())),
          m_reveil_lecture(reveil_lecture),
          m_reveil_ecriture(reveil_ecriture) {
        // Computed only once, so a later modifier remap is not picked up.
        m_num_lock = masque_num_lock(m_d.get());
        // Started last, because the thread uses the members initialised above it.
        m_fil = std::thread([this] { boucle(); });
        pthread_setname_np(m_fil.native_handle(), "raccourcis-x11");
    }

    ~RaccourcisX11() override {
        // The flag is set before the wake-up so the poll returns and the loop sees it. The pipe is
        // closed only after join, because the thread reads it until then.
        m_arret = true;
        reveiller();
        m_fil.join();
        close(m_reveil_lecture);
        close(m_reveil_ecriture);
        // Closing the connection releases every grab it holds.
    }

    void definir_recepteurs(RecepteurTouche touche, RecepteurBouton bouton) override {
        std::lock_guard g(m_recepteurs);
        m_touche = std::move(touche);
        m_bouton = std::move(bouton);
    }

    std::expected<void, RefusRaccourci> enregistrer_touche(uint32_t id, uint32_t modificateurs,
                                                           std::string_view code) override {
        // Copied so the queued closure owns its text.
        std::string c(code);
        return executer([this, id, modificateurs, c]() -> std::expected<void, RefusRaccourci> {
            return saisir_touche(id, modificateurs, c);
        });
    }

    Resultat<void> retirer_touche(uint32_t id) override {
        return executer([this, id]() -> Resultat<void> {
            auto it = m_touches.find(id);
            // An unknown id is an error and nothing is ungrabbed.
            if (it == m_touches.end()) return Erreur("raccourci " + std::to_string(id) + " inconnu");
            const auto [touche, masque] = it->second;
            m_touches.erase(it);
            PiegeErreurs piege(m_d.get());
            for (unsigned v : variantes()) XUngrabKey(m_d.get(), touche, masque | v, m_racine);
            if (auto e = piege.synchroniser()) return Erreur("XUngrabKey : " + *e);
            return {};
        });
    }

    Resultat<void> saisir_boutons(std::span<const BoutonSaisi> boutons) override {
        // Copied because the span's storage is not owned by the closure.
        std::vector<BoutonSaisi> liste(boutons.begin(), boutons.end());
        return executer([this, liste = std::move(liste)]() -> Resultat<void> { return remplacer_boutons(liste); });
    }

    Resultat<std::pair<int32_t, int32_t>> position_pointeur() override {
        return executer([this]() -> Resultat<std::pair<int32_t, int32_t>> {
            Window racine = 0, enfant = 0;
            int x = 0, y = 0, fx = 0, fy = 0;
            unsigned masque = 0;
            PiegeErreurs piege(m_d.get());
            // Returns False when the pointer is on another screen of the display.
            if (!XQueryPointer(m_d.get(), m_racine, &racine, &enfant, &x, &y, &fx, &fy, &masque))
                return Erreur("le pointeur est sur un autre écran");
            return std::pair<int32_t, int32_t>{x, y};
        });
    }

private:
    // Each grab is taken for every state of Caps Lock and Num Lock, which
    // the server counts as modifiers.
    std::vector<unsigned> variantes() const {
        // With Num Lock on Mod2, this gives {0, Lock, Mod2, Mod2|Lock}, so 4 grabs per
        // combination; without Num Lock there are 2.
        std::vector<unsigned> v = {0, LockMask};
        if (m_num_lock) {
            v.push_back(m_num_lock);
            v.push_back(m_num_lock | LockMask);
        }
        return v;
    }

    std::expected<void, RefusRaccourci> saisir_touche(uint32_t id, uint32_t modificateurs, const std::string& code) {
        Display* d = m_d.get();
        const unsigned long symbole = x11::keysym_de_code(code);
        // The first field of `RefusRaccourci` is true only when another client holds the
        // combination.
        if (symbole == NoSymbol) return std::unexpected(RefusRaccourci{false, "touche « " + code + " » inconnue"});
        const KeyCode touche = XKeysymToKeycode(d, symbole);
        if (!touche)
            return std::unexpected(
                RefusRaccourci{false, "la touche « " + code + " » manque à la disposition du clavier"});
        const unsigned masque = masque_x(modificateurs);
        // Registering an existing id again first drops its old grab; errors from that ungrab are
        // ignored.
        if (auto ancien = m_touches.find(id); ancien != m_touches.end()) {
            PiegeErreurs piege(d);
            for (unsigned v : variantes()) XUngrabKey(d, ancien->second.first, ancien->second.second | v, m_racine);
            (void)piege.synchroniser();
            m_touches.erase(ancien);
        }
        const auto refus = saisir_verifie(d, variantes(), [&](xcb_connection_t* c, unsigned v) {
            return xcb_grab_key_checked(c, 0, static_cast<xcb_window_t>(m_racine), static_cast<uint16_t>(masque | v),
                                        static_cast<xcb_keycode_t>(touche), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        });
        if (refus) {
            // From a grab request, `BadAccess` means another client already holds that key or
            // button.
            const bool prise = *refus == BadAccess;
            // Requests that succeeded before the refusal would hold part of
            // the combination.
            PiegeErreurs nettoyage(d);
            for (unsigned v : variantes()) XUngrabKey(d, touche, masque | v, m_racine);
            (void)nettoyage.synchroniser();
            if (prise) return std::unexpected(RefusRaccourci{true, "combinaison déjà prise par un autre programme"});
            return std::unexpected(RefusRaccourci{false, "XGrabKey : " + texte_erreur_x(d, *refus)});
        }
        // Recorded only once every variant was granted.
        m_touches[id] = {touche, masque};
        return {};
    }

    Resultat<void> remplacer_boutons(const std::vector<BoutonSaisi>& liste) {
        Display* d = m_d.get();
        {
            PiegeErreurs piege(d);
            // Replacement is total: every earlier button grab is released before the new list is
            // applied.
            for (const auto& [bouton, masque] : m_boutons)
                for (unsigned v : variantes()) XUngrabButton(d, bouton, masque | v, m_racine);
            (void)piege.synchroniser();
            m_boutons.clear();
        }
        std::optional<std::string> echec;
        for (const auto& b : liste) {
            const unsigned bouton = bouton_x(b.bouton);
            // An unknown button is skipped, but the remaining buttons are still grabbed; only the
            // first failure's message is kept.
            if (!bouton) {
                echec = "bouton " + std::to_string(b.bouton) + " inconnu";
                continue;
            }
            const unsigned masque = masque_x(b.modificateurs);
            const auto refus = saisir_verifie(d, variantes(), [&](xcb_connection_t* c, unsigned v) {
                return xcb_grab_button_checked(
                    c, 0, static_cast<xcb_window_t>(m_racine),
                    static_cast<uint16_t>(XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE),
                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, static_cast<uint8_t>(bouton),
                    static_cast<uint16_t>(masque | v));
            });
            if (refus) {
                const bool prise = *refus == BadAccess;
                PiegeErreurs nettoyage(d);
                for (unsigned v : variantes()) XUngrabButton(d, bouton, masque | v, m_racine);
                (void)nettoyage.synchroniser();
                if (!echec)
                    echec = prise ? "bouton déjà pris par un autre programme"
                                  : "XGrabButton : " + texte_erreur_x(d, *refus);
                continue;
            }
            m_boutons.emplace_back(bouton, masque);
        }
        // Buttons that were grabbed stay grabbed even when an error is returned.
        if (echec) return Erreur(*echec);
        return {};
    }

    // Runs fn on the event thread, the only user of the connection, and
    // waits for it; inline when already there.
    template <class F>
    auto executer(F fn) -> std::invoke_result_t<F> {
        using R = std::invoke_result_t<F>;
        // Without this, a closure queued from the event thread would never run, because that
        // thread would block in `futur.get()`.
        if (std::this_thread::get_id() == m_fil.get_id()) return fn();
        // The promise is shared because `std::function` needs a copyable callable and a promise
        // can only be moved.
        auto promesse = std::make_shared<std::promise<R>>();
        auto futur = promesse->get_future();
        {
            std::lock_guard g(m_file_mutex);
            // A throw goes back to the caller, never out of the event thread.
            m_file.push_back([promesse, fn = std::move(fn)]() mutable {
                try {
                    promesse->set_value(fn());
                } catch (...) {
                    promesse->set_exception(std::current_exception());
                }
            });
        }
        reveiller();
        // Blocks until the event thread has run the closure.
        return futur.get();
    }

    void reveiller() {
        const char octet = 1;
        // A full pipe already holds a wake-up.
        [[maybe_unused]] auto n = write(m_reveil_ecriture, &octet, 1);
    }

    void boucle() {
        Display* d = m_d.get();
        while (!m_arret) {
            // `XPending` flushes output and reads whatever has arrived; X is no longer read once
            // the connection is lost.
            while (!m_perdu && XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                sans_exception([&] { traiter(e); });
            }
            // After a loss, only the wake-up pipe is polled.
            pollfd attente[2] = {{m_reveil_lecture, POLLIN, 0}, {ConnectionNumber(d), POLLIN, 0}};
            // A failed poll, such as an interrupted one, just goes round the loop again.
            if (poll(attente, m_perdu ? 1 : 2, -1) < 0) continue;
            if (attente[0].revents & POLLIN) {
                char tampon[64];
                // Drains every byte until the non-blocking read fails, so several wake-ups
                // collapse into one pass.
                while (read(m_reveil_lecture, tampon, sizeof tampon) > 0) {
                }
                std::deque<std::function<void()>> travaux;
                {
                    std::lock_guard g(m_file_mutex);
                    // Swapped under the lock and run outside it, so callers can queue more work
                    // while these closures run.
                    travaux.swap(m_file);
                }
                for (auto& t : travaux) sans_exception(t);
            }
            // The server is gone: nothing will come from it any more.
            if (!m_perdu && (attente[1].revents & (POLLERR | POLLHUP))) m_perdu = true;
        }
    }

    void traiter(const XEvent& e) {
        // Receivers are called under `m_recepteurs`, so `definir_recepteurs` waits for a running
        // callback. A receiver calling it would block on this non-recursive mutex.
        std::lock_guard g(m_recepteurs);
        if (e.type == KeyPress) {
            // Example: Ctrl with Num Lock on gives ControlMask|Mod2Mask, which is masked to
            // ControlMask and matches a grab registered for Ctrl.
            const unsigned masque = e.xkey.state & MASQUES_UTILES;
            for (const auto& [id, t] : m_touches) {
                if (t.first != e.xkey.keycode || t.second != masque) continue;
                // Remembers the id per keycode so the release can be matched even after the
                // modifiers change.
                m_enfoncees[e.xkey.keycode] = id;
                if (m_touche) m_touche(id, true);
                break;
            }
        } else if (e.type == KeyRelease) {
            // The modifiers may be up before the key: its release belongs to
            // the press that the grab caught, whatever the state says now.
            auto it = m_enfoncees.find(e.xkey.keycode);
            if (it == m_enfoncees.end()) return;
            const uint32_t id = it->second;
            m_enfoncees.erase(it);
            if (m_touche) m_touche(id, false);
        } else if (e.type == ButtonPress || e.type == ButtonRelease) {
            const uint8_t bouton = bouton_de_x(e.xbutton.button);
            // Only buttons 2, 8 and 9 are forwarded, both press and release, with root
            // coordinates.
            if (!bouton || !m_bouton) return;
            m_bouton(PressionBouton{modificateurs_de_x(e.xbutton.state), bouton, e.type == ButtonPress,
                                    e.xbutton.x_root, e.xbutton.y_root});
        }
    }

    x11::Affichage m_d;
    Window m_racine;
    int m_reveil_lecture, m_reveil_ecriture;
    unsigned m_num_lock = 0;
    // Atomic because the destructor writes it from another thread while the loop reads it.
    std::atomic<bool> m_arret{false};
    // Set and read only on the event thread, once the X socket reports an error or hang-up.
    bool m_perdu = false;
    std::mutex m_file_mutex;
    // Closures waiting for the event thread, guarded by `m_file_mutex`.
    std::deque<std::function<void()>> m_file;
    std::mutex m_recepteurs;
    RecepteurTouche m_touche;
    RecepteurBouton m_bouton;
    // Event thread only.
    std::map<uint32_t, std::pair<KeyCode, unsigned>> m_touches;
    std::vector<std::pair<unsigned, unsigned>> m_boutons;
    // Maps a keycode to the id of the press that still awaits its release.
    std::map<unsigned, uint32_t> m_enfoncees;
    // Last: it starts once everything above exists.
    std::thread m_fil;
};

}  // namespace

Resultat<std::unique_ptr<RaccourcisGlobaux>> creer_raccourcis_x11(std::string_view affichage) {
    const std::string nom(affichage);
    // An empty name passes null, so Xlib uses the `DISPLAY` environment variable.
    Display* d = XOpenDisplay(nom.empty() ? nullptr : nom.c_str());
    if (!d) {
        // `XDisplayName(nullptr)` gives the name Xlib would have tried, for the message.
        const char* n = nom.empty() ? XDisplayName(nullptr) : nom.c_str();
        return Erreur(std::string("serveur X « ") + (n ? n : "") + " » injoignable");
    }
    x11::Affichage possede(d);
    int tube[2];
    // O_NONBLOCK is required by the drain loop and by `reveiller`; O_CLOEXEC keeps the ends out of
    // child processes.
    if (pipe2(tube, O_CLOEXEC | O_NONBLOCK) != 0) return Erreur("tube de réveil des raccourcis impossible à créer");
    try {
        return std::unique_ptr<RaccourcisGlobaux>(
            std::make_unique<RaccourcisX11>(std::move(possede), tube[0], tube[1]));
    } catch (const std::system_error& e) {
        close(tube[0]);
        close(tube[1]);
        return Echec("Fil des raccourcis", cause_systeme(e.code()));
    }
}

}  // namespace pixomare
