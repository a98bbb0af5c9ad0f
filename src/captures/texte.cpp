/*
 * Implements the text worker's wake channel. envoyer counts each wake-up and, once the worker is
 * started, sets a pending flag under the mutex. The worker loops on attendre, which sleeps until a
 * wake-up or closure and then clears the flag, so several wake-ups sent before it wakes collapse
 * into one pass. fermer sets the closed flag and wakes all waiters, and the destructor then joins
 * the thread.
 */
#include "captures/texte.hpp"

#include "commun/rappel_c.hpp"
#include "contexte/application.hpp"

namespace pixomare {

CanalLectureTexte::~CanalLectureTexte() {
    // fermer must come before join, or a worker blocked in attendre would never return.
    fermer();
    if (m_fil.joinable()) m_fil.join();
}

void CanalLectureTexte::envoyer() {
    {
        std::lock_guard g(m_mutex);
        ++m_envois;
        // Before demarrer a wake-up is only counted, never left pending.
        if (!m_demarre) return;
        m_en_attente = true;
    }
    m_condition.notify_one();
}

uint64_t CanalLectureTexte::envois() {
    std::lock_guard g(m_mutex);
    return m_envois;
}

bool CanalLectureTexte::au_repos() {
    std::lock_guard g(m_mutex);
    return m_attend && !m_en_attente;
}

bool CanalLectureTexte::demarrer(std::function<void()> corps) {
    std::lock_guard g(m_mutex);
    if (m_demarre || m_ferme) return false;
    // Nothing may leave the thread: a throw ends the worker, written down.
    m_fil = std::thread([corps = std::move(corps)] { sans_exception(corps); });
    m_demarre = true;
    return true;
}

bool CanalLectureTexte::attendre() {
    std::unique_lock g(m_mutex);
    m_attend = true;
    // The predicate covers spurious wake-ups and also catches a wake-up sent while the worker was
    // still reading.
    m_condition.wait(g, [this] { return m_en_attente || m_ferme; });
    m_attend = false;
    // Closure takes precedence: false is returned even when a wake-up is pending.
    if (m_ferme) return false;
    m_en_attente = false;
    return true;
}

bool CanalLectureTexte::ferme() {
    std::lock_guard g(m_mutex);
    return m_ferme;
}

void CanalLectureTexte::fermer() {
    {
        std::lock_guard g(m_mutex);
        m_ferme = true;
    }
    m_condition.notify_all();
}

void reveiller_lecture_texte(Application& app) {
    if (auto* canal = app.etats().essayer<CanalLectureTexte>()) canal->envoyer();
}

}  // namespace pixomare
