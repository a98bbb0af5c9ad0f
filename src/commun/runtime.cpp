#include "commun/runtime.hpp"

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

}  // namespace

void Runtime::lancer(Travail travail) { m_taches->deposer(journalise(std::move(travail))); }

void Runtime::deposer_bloquant(Travail travail) { m_bloquants->deposer(journalise(std::move(travail))); }

}  // namespace pixomare
