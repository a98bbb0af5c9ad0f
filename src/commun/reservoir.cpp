/*
 * Runs queued jobs on a bounded set of detached threads that share one mutex. deposer queues a
 * job, then either wakes an idle thread or starts a new one through the starter. Each thread runs
 * boucle until it idles past m_inactivite, or until the pool stops and the queue is empty. m_fils
 * counts live threads for the destructor and arreter; m_occupes and the queue feed attendre_repos.
 */
#include "commun/reservoir.hpp"

#include <pthread.h>

#include <system_error>
#include <thread>

#include "commun/cause_systeme.hpp"

namespace pixomare {
namespace {

// The pool whose thread this is; set once when the thread starts.
thread_local const Reservoir* t_reservoir = nullptr;

}  // namespace

Resultat<void> demarrer_fil_systeme(std::function<void()> corps) {
    try {
        // The thread is detached, so its end is seen only through m_fils and m_fil_fini, never
        // through a join.
        std::thread(std::move(corps)).detach();
        return {};
    } catch (const std::system_error& e) {
        return Echec("Lancement du travail", cause_systeme(e.code()));
    } catch (...) {
        return Echec("Lancement du travail", "mémoire insuffisante");
    }
}

Reservoir::Reservoir(std::string nom, int borne, DemarreurFil demarreur, std::chrono::milliseconds inactivite)
    : m_nom(std::move(nom)),
      m_borne(borne < 1 ? 1 : borne),
      m_demarreur(std::move(demarreur)),
      m_inactivite(inactivite) {}

Reservoir::~Reservoir() {
    std::unique_lock verrou(m_mutex);
    m_arret = true;
    m_travail_pret.notify_all();
    // Threads run boucle on this, so the destructor cannot return while any of them is still live.
    m_fil_fini.wait(verrou, [&] { return m_fils == 0; });
}

Resultat<void> Reservoir::deposer(Travail travail) {
    std::lock_guard verrou(m_mutex);
    if (m_arret) return Echec("Lancement du travail", "le programme se ferme");
    m_file.push_back(std::move(travail));
    // When idle threads are at least as many as the queued jobs (two idle, two queued), one wake
    // is enough and no thread is started.
    if (m_inactifs >= static_cast<int>(m_file.size())) {
        m_travail_pret.notify_one();
        return {};
    }
    // At the bound the job stays queued until a busy thread finishes its current one.
    if (m_fils >= m_borne) return {};
    // Counted before the start so the new thread's exit always finds it, and
    // taken back when the start fails.
    ++m_fils;
    Resultat<void> demarre = Erreur("");
    try {
        demarre = m_demarreur([this] { boucle(); });
    } catch (...) {
        demarre = Echec("Lancement du travail", "mémoire insuffisante");
    }
    if (demarre) return {};
    --m_fils;
    m_fil_fini.notify_all();
    // A live thread takes the job later; with none, nobody ever would.
    if (m_fils > 0) return {};
    m_file.pop_back();
    return demarre;
}

bool Reservoir::arreter(std::chrono::milliseconds borne) {
    std::unique_lock verrou(m_mutex);
    m_arret = true;
    m_travail_pret.notify_all();
    return m_fil_fini.wait_for(verrou, borne, [&] { return m_fils == 0; });
}

bool Reservoir::attendre_repos(std::chrono::milliseconds borne) {
    std::unique_lock verrou(m_mutex);
    return m_repos.wait_for(verrou, borne, [&] { return m_file.empty() && m_occupes == 0; });
}

void Reservoir::definir_demarreur(DemarreurFil demarreur) {
    std::lock_guard verrou(m_mutex);
    m_demarreur = std::move(demarreur);
}

int Reservoir::fils_vivants() const {
    std::lock_guard verrou(m_mutex);
    return m_fils;
}

bool Reservoir::est_le_mien() const { return t_reservoir == this; }

void Reservoir::boucle() {
    // Set before the first job, so est_le_mien is true inside every job this thread runs.
    t_reservoir = this;
    pthread_setname_np(pthread_self(), m_nom.substr(0, 15).c_str());
    std::unique_lock verrou(m_mutex);
    for (;;) {
        if (m_file.empty()) {
            ++m_inactifs;
            const bool reveille =
                m_travail_pret.wait_for(verrou, m_inactivite, [&] { return m_arret || !m_file.empty(); });
            --m_inactifs;
            // A false wait_for means the idle time passed with no work and no stop, so the thread
            // ends; on stop it ends only once the queue is drained.
            if (!reveille || (m_arret && m_file.empty())) break;
        }
        Travail travail = std::move(m_file.front());
        m_file.pop_front();
        ++m_occupes;
        verrou.unlock();
        travail();
        // Destroys the job and its captures outside the lock, before the thread counts itself idle
        // or finished.
        travail = nullptr;
        verrou.lock();
        if (--m_occupes == 0 && m_file.empty()) m_repos.notify_all();
    }
    --m_fils;
    m_fil_fini.notify_all();
}

}  // namespace pixomare
