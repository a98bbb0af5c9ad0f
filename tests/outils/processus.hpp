#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pixomare::test {

// A child process with its own environment; stdout and stderr go to files.
class Processus {
public:
    // env: variables to set (value) or remove (nullopt) over the current environment.
    Processus(const std::string& programme, const std::vector<std::string>& args,
              const std::map<std::string, std::optional<std::string>>& env, const std::filesystem::path& sorties);
    ~Processus();
    Processus(const Processus&) = delete;
    Processus& operator=(const Processus&) = delete;

    // The exit code, -(signal) when killed, nullopt when still running after the delay.
    std::optional<int> attendre(std::chrono::milliseconds delai);
    void signaler(int signal);
    std::string sortie_erreur() const;
    std::string sortie_standard() const;
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    std::optional<int> m_code;
    std::filesystem::path m_err, m_out;
};

// Polls until pred is true or the delay runs out.
template <class P>
bool attendre_que(P pred, std::chrono::milliseconds delai = std::chrono::seconds(20)) {
    const auto fin = std::chrono::steady_clock::now() + delai;
    while (std::chrono::steady_clock::now() < fin) {
        if (pred()) return true;
        ::usleep(20000);
    }
    return pred();
}

}  // namespace pixomare::test
