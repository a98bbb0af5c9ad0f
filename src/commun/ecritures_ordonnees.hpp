#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "commun/resultat.hpp"

namespace pixomare {

// One writer per key, newest value wins: values of one key are written in
// the order their senders gave them, whatever order their jobs run in. A
// value that arrives after a newer one of its key was taken is dropped; a
// value still waiting when a newer one arrives is replaced unwritten.
class EcrituresOrdonnees {
public:
    using Ecrire = std::function<Resultat<void>(const std::string& valeur)>;

    // `ordre`: the sender's rank, higher is newer; 0 ranks after every
    // value seen so far. Returns once the value is written (its result) or
    // replaced by a newer one (success). The first caller of a key writes
    // every value that arrives meanwhile before it returns.
    Resultat<void> ecrire(const std::string& cle, uint64_t ordre, std::string valeur, const Ecrire& ecrire);

private:
    struct Issue {
        bool faite = false;
        Resultat<void> resultat;
    };
    struct Demande {
        std::string valeur;
        std::shared_ptr<Issue> issue;
    };
    struct Cle {
        uint64_t dernier_ordre = 0;
        std::optional<Demande> en_attente;
        bool en_cours = false;
    };

    std::mutex m_mutex;
    std::condition_variable m_fait;
    std::unordered_map<std::string, Cle> m_cles;
};

}  // namespace pixomare
