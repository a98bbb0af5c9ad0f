#pragma once

#include <deque>
#include <mutex>
#include <thread>

#include "plateforme/boucle.hpp"

namespace pixomare::test {

// A main loop the test pumps by hand, from the test's own thread.
class BoucleFausse final : public BouclePrincipale {
public:
    int executer() override { return code_quitte.value_or(0); }
    void quitter(int code) override {
        std::lock_guard g(m_m);
        code_quitte = code;
    }
    void poster(std::function<void()> fn) override {
        std::lock_guard g(m_m);
        m_file.push_back(std::move(fn));
    }
    // Runs what was posted; returns how many ran.
    int pomper() {
        int n = 0;
        for (;;) {
            std::function<void()> fn;
            {
                std::lock_guard g(m_m);
                if (m_file.empty()) return n;
                fn = std::move(m_file.front());
                m_file.pop_front();
            }
            fn();
            ++n;
        }
    }
    std::optional<int> code_quitte;

private:
    std::mutex m_m;
    std::deque<std::function<void()>> m_file;
};

}  // namespace pixomare::test
