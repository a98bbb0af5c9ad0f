/*
 * Runs the program's main loop on GLib's default context: executer blocks until quitter and
 * returns its code, and SIGTERM or SIGINT quit with 0 from inside the loop. poster queues a
 * function as a one-shot idle source; servir dispatches whatever is pending without waiting.
 */
#include <glib-unix.h>
#include <glib.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>

#include "commun/rappel_c.hpp"
#include "plateforme/boucle.hpp"

namespace pixomare {
namespace {

class BoucleGlib final : public BouclePrincipale {
public:
    BoucleGlib() : m_boucle(g_main_loop_new(nullptr, FALSE)) {
        // A session ending or Ctrl+C is an ordinary quit.
        m_signaux[0] = g_unix_signal_add(SIGTERM, &BoucleGlib::sur_signal, this);
        m_signaux[1] = g_unix_signal_add(SIGINT, &BoucleGlib::sur_signal, this);
    }
    // The sources point at this object: they go with it.
    ~BoucleGlib() override {
        for (guint s : m_signaux)
            if (s) g_source_remove(s);
        g_main_loop_unref(m_boucle);
    }

    int executer() override {
        g_main_loop_run(m_boucle);
        return m_code.load();
    }

    void quitter(int code) override {
        m_code = code;
        g_main_loop_quit(m_boucle);
    }

    // The function is boxed on the heap and freed by the destroy notify once the source is gone,
    // even if it never ran; sans_exception keeps a throw from crossing the C callback.
    void poster(std::function<void()> fn) override {
        auto* boite = new std::function<void()>(std::move(fn));
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer d) -> gboolean {
                sans_exception([d] { (*static_cast<std::function<void()>*>(d))(); });
                return G_SOURCE_REMOVE;
            },
            boite, [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
    }

    // Iterates without blocking until an iteration dispatches nothing.
    void servir() override {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }

private:
    static gboolean sur_signal(gpointer moi) {
        static_cast<BoucleGlib*>(moi)->quitter(0);
        // The source stays, so a later signal quits again.
        return G_SOURCE_CONTINUE;
    }

    GMainLoop* m_boucle;
    guint m_signaux[2] = {0, 0};
    std::atomic<int> m_code{0};
};

}  // namespace

std::unique_ptr<BouclePrincipale> creer_boucle_principale() { return std::make_unique<BoucleGlib>(); }

}  // namespace pixomare
