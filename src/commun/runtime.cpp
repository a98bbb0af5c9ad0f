/*
 * Holds two Reservoir pools, one for tasks and one for blocking work. Each job is wrapped so that
 * a throw is written to the error stream instead of escaping into the pool. Refusals are printed
 * unless the runtime is stopping. attendre_repos and arreter spread one deadline over both pools.
 */
#include "commun/runtime.hpp"

#include <algorithm>
#include <cstdio>

namespace pixomare {

std::string texte_interruption(std::exception_ptr e) {
    std::string cause = "erreur inconnue";
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        cause = ex.what();
    } catch (...) {
    }
    return "Travail interrompu : " + cause;
}

BornesRuntime bornes_par_defaut() {
    // hardware_concurrency may return 0. The floors give at least 4 task threads and 8 blocking
    // threads, and the cap stops counting at 64 cores; for example, 16 cores give 16 and 32.
    const int coeurs = static_cast<int>(std::min(64u, std::thread::hardware_concurrency()));
    return {std::max(4, coeurs), std::max(8, 2 * coeurs)};
}

namespace {

// A job whose result nobody waits for reports its own death.
Runtime::Travail journalise(Runtime::Travail travail) {
    return [travail = std::move(travail)] {
        try {
            travail();
        } catch (...) {
            std::fprintf(stderr, "%s\n", texte_interruption(std::current_exception()).c_str());
        }
    };
}

void signaler_refus(const Resultat<void>& r, bool arret) {
    // Once arreter has set m_arret, refusals are expected and stay silent.
    if (!r && !arret) std::fprintf(stderr, "%s\n", r.error().c_str());
}

}  // namespace

Runtime::Runtime(Posteur poster_main, BornesRuntime bornes, DemarreurFil demarreur)
    : m_fil_principal(std::this_thread::get_id()),
      m_poster_main(std::move(poster_main)),
      m_bloquants(std::make_unique<Reservoir>("pix-bloquant", bornes.bloquants, demarreur)),
      m_taches(std::make_unique<Reservoir>("pix-tache", bornes.taches, demarreur)) {}

void Runtime::lancer(Travail travail) { signaler_refus(essayer_lancer(std::move(travail)), m_arret); }

Resultat<void> Runtime::essayer_lancer(Travail travail) {
    try {
        // A throw while wrapping or queuing the job, such as a failed allocation, becomes an error
        // result instead of escaping.
        return m_taches->deposer(journalise(std::move(travail)));
    } catch (...) {
        return Erreur(texte_interruption(std::current_exception()));
    }
}

void Runtime::deposer_bloquant(Travail travail) {
    try {
        signaler_refus(m_bloquants->deposer(journalise(std::move(travail))), m_arret);
    } catch (...) {
        std::fprintf(stderr, "%s\n", texte_interruption(std::current_exception()).c_str());
    }
}

bool Runtime::attendre_repos(std::chrono::milliseconds borne) {
    const auto limite = std::chrono::steady_clock::now() + borne;
    // A task may hand work to the blocking pool and the other way round:
    // both idle at once, seen twice in a row.
    for (;;) {
        // Returns the time left to the shared deadline, never negative, recomputed before each
        // wait.
        const auto reste = [&] {
            return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                              limite - std::chrono::steady_clock::now()));
        };
        if (!m_taches->attendre_repos(reste()) || !m_bloquants->attendre_repos(reste())) return false;
        // A zero-length second check on both pools; the loop repeats if either pool took new work
        // while the other was being waited on.
        if (m_taches->attendre_repos(std::chrono::milliseconds(0)) &&
            m_bloquants->attendre_repos(std::chrono::milliseconds(0)))
            return true;
    }
}

bool Runtime::arreter(std::chrono::milliseconds borne) {
    m_arret = true;
    const auto limite = std::chrono::steady_clock::now() + borne;
    // Tasks first: they may still hand work to the blocking pool.
    if (!m_taches->arreter(borne)) return false;
    // The blocking pool gets what remains of the same budget, floored at zero.
    const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
    return m_bloquants->arreter(std::max(std::chrono::milliseconds(0), reste));
}

}  // namespace pixomare
