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

void Runtime::lancer(Travail travail) {
    m_taches->deposer([travail = std::move(travail)] {
        try {
            travail();
        } catch (...) {
            std::fprintf(stderr, "%s\n", texte_interruption(std::current_exception()).c_str());
        }
    });
}

}  // namespace pixomare
