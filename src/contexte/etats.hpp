#pragma once

#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pixomare {

// The managed states, registered once at set-up and looked up by type.
class EtatsGeres {
public:
    EtatsGeres() = default;
    EtatsGeres(const EtatsGeres&) = delete;
    EtatsGeres& operator=(const EtatsGeres&) = delete;
    // Newest first: a state may use older ones until it is gone (a worker
    // thread joined by its state's destructor still reads the database).
    // The table itself is left as it is until every state is gone, since
    // such a worker still looks states up in it.
    ~EtatsGeres() { vider(); }

    // Destroys every state, newest first, while the services they use still
    // exist: the program's exit does it before taking the platform down.
    void vider() {
        for (auto it = m_ordre.rbegin(); it != m_ordre.rend(); ++it) m_etats.find(*it)->second.reset();
        m_ordre.clear();
        m_ferme = true;
    }

    template <class T, class... A>
    T& enregistrer(A&&... args) {
        if (m_ferme) throw std::logic_error("état enregistré après le démarrage des fils");
        auto etat = std::make_shared<T>(std::forward<A>(args)...);
        T& ref = *etat;
        if (!m_etats.emplace(std::type_index(typeid(T)), etat).second)
            throw std::logic_error("état enregistré deux fois");
        m_ordre.push_back(std::type_index(typeid(T)));
        return ref;
    }

    // From here on, workers look states up from their own threads while a
    // registration would change the table under them: any later one is a
    // programming error.
    void fermer() { m_ferme = true; }

    template <class T>
    T& obtenir() const {
        auto* t = essayer<T>();
        if (!t) throw std::logic_error("état absent");
        return *t;
    }

    template <class T>
    T* essayer() const {
        auto it = m_etats.find(std::type_index(typeid(T)));
        return it == m_etats.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    const std::vector<std::type_index>& ordre() const { return m_ordre; }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_etats;
    std::vector<std::type_index> m_ordre;
    bool m_ferme = false;
};

}  // namespace pixomare
