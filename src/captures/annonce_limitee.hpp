#pragma once

#include <chrono>
#include <optional>
#include <utility>

namespace pixomare {

// At most one announcement a second while a backlog is read, plus one at
// its end when one was held back.
class AnnonceLimitee {
public:
    using Instant = std::chrono::steady_clock::time_point;

    // A text was stored at `maintenant`: true when it is announced now.
    // A clock that reads earlier than the last announcement holds it back.
    bool texte_stocke(Instant maintenant) {
        if (!m_derniere || maintenant - *m_derniere >= std::chrono::seconds(1)) {
            m_derniere = maintenant;
            m_retenue = false;
            return true;
        }
        m_retenue = true;
        return false;
    }

    // The pass ended: true when an announcement was held back. It does not
    // count as the last announcement.
    bool fin_de_passe() { return std::exchange(m_retenue, false); }

private:
    std::optional<Instant> m_derniere;
    bool m_retenue = false;
};

}  // namespace pixomare
