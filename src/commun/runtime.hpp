#pragma once

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>

#include "commun/reservoir.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

std::string texte_interruption(std::exception_ptr e);

// How many threads each pool may hold.
struct BornesRuntime {
    int taches;
    int bloquants;
};
// From the core count, with a floor: a task may wait seconds on a countdown
// or a drag, and the others must still be served meanwhile.
BornesRuntime bornes_par_defaut();

// Tasks, blocking work and the way back to the main thread. The main-thread
// poster comes from the platform's main loop. Both pools are bounded and
// queue what they cannot start; blocking work asked for from a pool thread
// runs right there, so a command never holds two threads.
class Runtime {
public:
    using Travail = std::function<void()>;
    using Posteur = std::function<void(Travail)>;

    // Built on the main thread.
    explicit Runtime(Posteur poster_main, BornesRuntime bornes = bornes_par_defaut(),
                     DemarreurFil demarreur = demarrer_fil_systeme);

    // Runs a task; one that dies writes "Travail interrompu : {e}" on the
    // error stream, and so does one that cannot be started.
    void lancer(Travail travail);
    // The same, the refusal given back instead (the job is then dropped).
    Resultat<void> essayer_lancer(Travail travail);
    // The same on the blocking pool, for blocking work nobody waits for.
    void deposer_bloquant(Travail travail);

    // Runs fn (returning Resultat<X>) on the blocking pool; a throw becomes
    // "Travail interrompu : {e}", a refused start the refusal.
    template <class F>
    auto bloquant(F fn) -> std::future<std::invoke_result_t<F>> {
        using R = std::invoke_result_t<F>;
        auto promesse = std::make_shared<std::promise<R>>();
        auto futur = promesse->get_future();
        auto depose =
            m_bloquants->deposer([promesse, fn = std::move(fn)]() mutable { promesse->set_value(executer(fn)); });
        if (!depose) promesse->set_value(R(std::unexpect, std::move(depose).error()));
        return futur;
    }

    // Waits for fn's result: inline on a pool thread (the task serving a
    // command does its own blocking work), else through the blocking pool.
    template <class F>
    auto attendre_bloquant(F fn) -> std::invoke_result_t<F> {
        if (sur_un_fil_du_runtime()) return executer(fn);
        return bloquant(std::move(fn)).get();
    }

    void poster_main(Travail travail) { m_poster_main(std::move(travail)); }

    bool sur_fil_principal() const { return std::this_thread::get_id() == m_fil_principal; }
    bool sur_un_fil_du_runtime() const { return m_taches->est_le_mien() || m_bloquants->est_le_mien(); }

    // Runs fn on the main thread and waits for its result (inline when
    // already there). Never call it with a state lock held.
    template <class F>
    auto sur_main(F fn) -> std::invoke_result_t<F> {
        using R = std::invoke_result_t<F>;
        if (sur_fil_principal()) return fn();
        auto promesse = std::make_shared<std::promise<R>>();
        auto futur = promesse->get_future();
        m_poster_main([promesse, fn = std::move(fn)]() mutable {
            try {
                if constexpr (std::is_void_v<R>) {
                    fn();
                    promesse->set_value();
                } else {
                    promesse->set_value(fn());
                }
            } catch (...) {
                promesse->set_exception(std::current_exception());
            }
        });
        return futur.get();
    }

    // For tests: how the pools start their next threads.
    void definir_demarreur(const DemarreurFil& demarreur) {
        m_taches->definir_demarreur(demarreur);
        m_bloquants->definir_demarreur(demarreur);
    }

    BornesRuntime bornes() const { return {m_taches->borne(), m_bloquants->borne()}; }
    // The most threads both pools together may hold.
    int borne_fils() const { return m_taches->borne() + m_bloquants->borne(); }
    int fils_vivants() const { return m_taches->fils_vivants() + m_bloquants->fils_vivants(); }

    // Waits at most `borne` until neither pool has work queued or running.
    bool attendre_repos(std::chrono::milliseconds borne);

    // Refuses new work from now on and waits at most `borne` for every
    // thread to end; may be called again to wait longer. The main thread
    // must keep serving posted work meanwhile: tasks may be waiting on it.
    bool arreter(std::chrono::milliseconds borne);

private:
    template <class F>
    static auto executer(F& fn) -> std::invoke_result_t<F> {
        using R = std::invoke_result_t<F>;
        try {
            return fn();
        } catch (...) {
            return R(std::unexpect, texte_interruption(std::current_exception()));
        }
    }

    std::thread::id m_fil_principal;
    Posteur m_poster_main;
    // Work refused once stopping is expected: it is not reported.
    std::atomic<bool> m_arret{false};
    // Tasks wait on the blocking pool: they are joined first.
    std::unique_ptr<Reservoir> m_bloquants;
    std::unique_ptr<Reservoir> m_taches;
};

}  // namespace pixomare
