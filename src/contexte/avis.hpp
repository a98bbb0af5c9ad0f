#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pixomare {

// How a module tells the modules above it what happened, or asks them,
// without knowing them: the module declares the notice type, set-up wires
// the listeners. A notice nobody listens to goes nowhere.
class Avis {
public:
    Avis() = default;
    Avis(const Avis&) = delete;
    Avis& operator=(const Avis&) = delete;

    template <class E>
    void ecouter(std::function<void(const E&)> fn) {
        std::lock_guard g(m_verrou);
        m_ecouteurs[std::type_index(typeid(E))].push_back(
            [fn = std::move(fn)](const void* e) { fn(*static_cast<const E*>(e)); });
    }

    // Runs the listeners in the order they came, on the caller's thread.
    template <class E>
    void envoyer(const E& e) const {
        std::vector<std::function<void(const void*)>> liste;
        {
            std::lock_guard g(m_verrou);
            auto it = m_ecouteurs.find(std::type_index(typeid(E)));
            if (it == m_ecouteurs.end()) return;
            liste = it->second;
        }
        for (const auto& fn : liste) fn(&e);
    }

    // A question has one answerer; `Q::Reponse` is its answer type.
    template <class Q>
    void repondre(std::function<typename Q::Reponse(const Q&)> fn) {
        std::lock_guard g(m_verrou);
        m_repondeurs[std::type_index(typeid(Q))] = [fn = std::move(fn)](const void* q, void* sortie) {
            static_cast<std::optional<typename Q::Reponse>*>(sortie)->emplace(fn(*static_cast<const Q*>(q)));
        };
    }

    // Nothing when no module answers.
    template <class Q>
    std::optional<typename Q::Reponse> demander(const Q& q) const {
        std::function<void(const void*, void*)> fn;
        {
            std::lock_guard g(m_verrou);
            auto it = m_repondeurs.find(std::type_index(typeid(Q)));
            if (it == m_repondeurs.end()) return std::nullopt;
            fn = it->second;
        }
        std::optional<typename Q::Reponse> reponse;
        fn(&q, &reponse);
        return reponse;
    }

private:
    mutable std::mutex m_verrou;
    std::unordered_map<std::type_index, std::vector<std::function<void(const void*)>>> m_ecouteurs;
    std::unordered_map<std::type_index, std::function<void(const void*, void*)>> m_repondeurs;
};

}  // namespace pixomare
