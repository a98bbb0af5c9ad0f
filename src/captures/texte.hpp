#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace pixomare {

class Application;

// The wake channel of the text-recognition worker, registered as a managed
// state when the worker starts. Wake-ups sent while the worker reads are
// merged into one.
class CanalLectureTexte {
public:
    void envoyer() {
        {
            std::lock_guard g(m_mutex);
            ++m_envois;
            m_en_attente = true;
        }
        m_condition.notify_one();
    }

    // true when a wake-up came within the delay (and consumes it).
    bool attendre(std::chrono::milliseconds delai) {
        std::unique_lock g(m_mutex);
        if (!m_condition.wait_for(g, delai, [this] { return m_en_attente; })) return false;
        m_en_attente = false;
        return true;
    }

    uint64_t envois() {
        std::lock_guard g(m_mutex);
        return m_envois;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_en_attente = false;
    uint64_t m_envois = 0;
};

// Wakes the worker; nothing before it has started.
void reveiller_lecture_texte(Application& app);

}  // namespace pixomare
