#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace pixomare {

// A thread pool that grows whenever work arrives and no thread is idle, so a
// job that blocks for minutes (a scrolling capture, a countdown) never holds
// up the others; threads idle for a while end by themselves.
class Reservoir {
public:
    using Travail = std::function<void()>;

    explicit Reservoir(std::string nom, std::chrono::milliseconds inactivite = std::chrono::seconds(30));
    ~Reservoir();
    Reservoir(const Reservoir&) = delete;
    Reservoir& operator=(const Reservoir&) = delete;

    // The job must not throw; wrappers above this catch and report.
    void deposer(Travail travail);

private:
    void boucle();

    std::string m_nom;
    std::chrono::milliseconds m_inactivite;
    std::mutex m_mutex;
    std::condition_variable m_travail_pret;
    std::condition_variable m_fil_fini;
    std::deque<Travail> m_file;
    int m_fils = 0;
    int m_inactifs = 0;
    bool m_arret = false;
};

}  // namespace pixomare
