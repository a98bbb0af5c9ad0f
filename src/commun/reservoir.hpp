#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "commun/resultat.hpp"

namespace pixomare {

// Starts a detached thread running corps; the error is the French text of
// the system's refusal. Tests pass one that fails.
using DemarreurFil = std::function<Resultat<void>(std::function<void()> corps)>;
Resultat<void> demarrer_fil_systeme(std::function<void()> corps);

// A thread pool of at most `borne` threads with a queue: work waits when all
// are busy; threads idle for a while end by themselves.
class Reservoir {
public:
    using Travail = std::function<void()>;

    Reservoir(std::string nom, int borne, DemarreurFil demarreur = demarrer_fil_systeme,
              std::chrono::milliseconds inactivite = std::chrono::seconds(30));
    // Waits for every thread, however long: call arreter first to bound it.
    ~Reservoir();
    Reservoir(const Reservoir&) = delete;
    Reservoir& operator=(const Reservoir&) = delete;

    // The job must not throw; wrappers above this catch and report. Refused
    // (the job dropped unrun) once stopping, or when no thread could be
    // started and none is alive to take it.
    Resultat<void> deposer(Travail travail);

    // Refuses new work, lets queued work run, and waits at most `borne` for
    // every thread to end; false when some still run.
    bool arreter(std::chrono::milliseconds borne);

    // Waits at most `borne` until nothing is queued or running.
    bool attendre_repos(std::chrono::milliseconds borne);

    // For tests: how the next threads start.
    void definir_demarreur(DemarreurFil demarreur);

    int borne() const { return m_borne; }
    int fils_vivants() const;
    // True on one of this pool's threads.
    bool est_le_mien() const;

private:
    void boucle();

    std::string m_nom;
    int m_borne;
    DemarreurFil m_demarreur;
    std::chrono::milliseconds m_inactivite;
    mutable std::mutex m_mutex;
    std::condition_variable m_travail_pret;
    std::condition_variable m_fil_fini;
    std::condition_variable m_repos;
    std::deque<Travail> m_file;
    int m_fils = 0;
    int m_inactifs = 0;
    int m_occupes = 0;
    bool m_arret = false;
};

}  // namespace pixomare
