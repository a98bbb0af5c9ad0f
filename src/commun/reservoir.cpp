#include "commun/reservoir.hpp"

#include <pthread.h>

#include <thread>

namespace pixomare {

Reservoir::Reservoir(std::string nom, std::chrono::milliseconds inactivite)
    : m_nom(std::move(nom)), m_inactivite(inactivite) {}

Reservoir::~Reservoir() {
    std::unique_lock verrou(m_mutex);
    m_arret = true;
    m_travail_pret.notify_all();
    m_fil_fini.wait(verrou, [&] { return m_fils == 0; });
}

void Reservoir::deposer(Travail travail) {
    std::lock_guard verrou(m_mutex);
    m_file.push_back(std::move(travail));
    if (m_inactifs > static_cast<int>(m_file.size()) - 1) {
        m_travail_pret.notify_one();
        return;
    }
    ++m_fils;
    std::thread([this] { boucle(); }).detach();
}

void Reservoir::boucle() {
    pthread_setname_np(pthread_self(), m_nom.substr(0, 15).c_str());
    std::unique_lock verrou(m_mutex);
    for (;;) {
        if (m_file.empty()) {
            ++m_inactifs;
            const bool reveille = m_travail_pret.wait_for(verrou, m_inactivite, [&] { return m_arret || !m_file.empty(); });
            --m_inactifs;
            if (!reveille || (m_arret && m_file.empty())) break;
        }
        Travail travail = std::move(m_file.front());
        m_file.pop_front();
        verrou.unlock();
        travail();
        travail = nullptr;
        verrou.lock();
    }
    --m_fils;
    m_fil_fini.notify_all();
}

}  // namespace pixomare
