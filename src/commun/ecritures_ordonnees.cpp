/*
 * Serializes the writes of each key under one mutex. The first caller of a key becomes its writer
 * and loops over a single pending slot. Each later caller either replaces that slot or waits on
 * the shared condition variable until its own Issue is done. A replaced caller is woken with the
 * default Resultat, which is success.
 */
#include "commun/ecritures_ordonnees.hpp"

#include <utility>

namespace pixomare {

Resultat<void> EcrituresOrdonnees::ecrire(const std::string& cle, uint64_t ordre, std::string valeur,
                                          const Ecrire& ecrire) {
    std::unique_lock verrou(m_mutex);
    Cle& c = m_cles[cle];
    // With ordre 0 the value takes the next rank: after rank 5, it becomes 6.
    if (ordre == 0) ordre = c.dernier_ordre + 1;
    // A newer value was already taken: this one must not come after it.
    if (ordre <= c.dernier_ordre) return {};
    c.dernier_ordre = ordre;
    auto issue = std::make_shared<Issue>();
    if (c.en_attente) {
        c.en_attente->issue->faite = true;
        m_fait.notify_all();
    }
    c.en_attente = Demande{std::move(valeur), issue};
    if (c.en_cours) {
        // Every key's notify_all wakes this wait, so the predicate keeps it going until its own
        // value is written or replaced.
        m_fait.wait(verrou, [&] { return issue->faite; });
        return issue->resultat;
    }
    c.en_cours = true;
    while (c.en_attente) {
        Demande d = std::move(*c.en_attente);
        c.en_attente.reset();
        verrou.unlock();
        Resultat<void> r;
        try {
            r = ecrire(d.valeur);
        } catch (...) {
            r = Erreur("Écriture interrompue.");
        }
        verrou.lock();
        d.issue->resultat = std::move(r);
        d.issue->faite = true;
        m_fait.notify_all();
    }
    c.en_cours = false;
    return issue->resultat;
}

}  // namespace pixomare
