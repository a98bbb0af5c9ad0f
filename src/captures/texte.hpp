#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace pixomare {

class Application;

// The text-recognition worker's wake channel and thread; a managed state
// registered at set-up, before any other thread of the program looks it up.
// Wake-ups sent while the worker reads merge into one: each pass reads
// every capture still without text.
class CanalLectureTexte {
public:
    CanalLectureTexte() = default;
    CanalLectureTexte(const CanalLectureTexte&) = delete;
    CanalLectureTexte& operator=(const CanalLectureTexte&) = delete;
    // Closes the channel and waits for the worker's current image.
    ~CanalLectureTexte();

    // Never blocks; ignored until the worker has started.
    void envoyer();
    // Every wake-up sent, started or not.
    uint64_t envois();
    // The worker waits for a wake-up and none is pending: every pass asked
    // for so far has ended.
    bool au_repos();

    // Starts the worker on a thread of its own; false when one already runs.
    bool demarrer(std::function<void()> corps);
    // Worker side: waits for the next wake-up; false once the channel is closed.
    bool attendre();
    bool ferme();
    void fermer();

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_demarre = false;
    bool m_ferme = false;
    bool m_en_attente = false;
    bool m_attend = false;
    uint64_t m_envois = 0;
    std::thread m_fil;
};

// Wakes the worker; nothing before it has started.
void reveiller_lecture_texte(Application& app);

}  // namespace pixomare
