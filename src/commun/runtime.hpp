#pragma once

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

// Tasks, blocking work and the way back to the main thread. The main-thread
// poster comes from the platform's main loop.
class Runtime {
public:
    using Travail = std::function<void()>;
    using Posteur = std::function<void(Travail)>;

    // Built on the main thread.
    explicit Runtime(Posteur poster_main)
        : m_fil_principal(std::this_thread::get_id()),
          m_poster_main(std::move(poster_main)),
          m_bloquants(std::make_unique<Reservoir>("pix-bloquant")),
          m_taches(std::make_unique<Reservoir>("pix-tache")) {}

    // Runs a task; one that dies writes "Travail interrompu : {e}" on the
    // error stream (commands catch it themselves to answer the page).
    void lancer(Travail travail);
    // The same on the blocking pool, for blocking work nobody waits for.
    void deposer_bloquant(Travail travail);

    // Runs fn (returning Resultat<X>) on the blocking pool; a throw becomes
    // "Travail interrompu : {e}".
    template <class F>
    auto bloquant(F fn) -> std::future<std::invoke_result_t<F>> {
        using R = std::invoke_result_t<F>;
        auto promesse = std::make_shared<std::promise<R>>();
        auto futur = promesse->get_future();
        m_bloquants->deposer([promesse, fn = std::move(fn)]() mutable {
            try {
                promesse->set_value(fn());
            } catch (...) {
                promesse->set_value(R(std::unexpect, texte_interruption(std::current_exception())));
            }
        });
        return futur;
    }

    template <class F>
    auto attendre_bloquant(F fn) {
        return bloquant(std::move(fn)).get();
    }

    void poster_main(Travail travail) { m_poster_main(std::move(travail)); }

    bool sur_fil_principal() const { return std::this_thread::get_id() == m_fil_principal; }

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

private:
    std::thread::id m_fil_principal;
    Posteur m_poster_main;
    // Tasks wait on the blocking pool: they are joined first.
    std::unique_ptr<Reservoir> m_bloquants;
    std::unique_ptr<Reservoir> m_taches;
};

}  // namespace pixomare
