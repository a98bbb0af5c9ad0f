/*
 * Hands a one-time screen grab from the opening to any number of waiting readers. The first
 * fournir stores the content under the mutex and wakes them all, and later calls are ignored.
 */
#include "captures/ecran_fige.hpp"

namespace pixomare {

void EcranFige::fournir(Contenu contenu) {
    {
        std::lock_guard g(m_m);
        if (m_fourni) return;
        m_contenu = std::move(contenu);
        m_fourni = true;
    }
    m_fourni_cv.notify_all();
}

const EcranFige::Contenu& EcranFige::attendre() const {
    std::unique_lock g(m_m);
    ++m_en_attente;
    m_fourni_cv.wait(g, [this] { return m_fourni; });
    --m_en_attente;
    // Never written again once provided.
    return m_contenu;
}

size_t EcranFige::en_attente() const {
    std::lock_guard g(m_m);
    return m_en_attente;
}

}  // namespace pixomare
