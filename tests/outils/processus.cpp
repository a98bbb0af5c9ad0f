/*
 * Starts a child with fork and execve, giving it a copy of the current environment edited by the
 * caller and sending its stderr and stdout to the files sorties.err and sorties.out. attendre
 * polls waitpid and caches the exit status, and the destructor uses that cache to decide whether
 * the child must still be killed and reaped.
 */
#include "outils/processus.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace pixomare::test {

Processus::Processus(const std::string& programme, const std::vector<std::string>& args,
                     const std::map<std::string, std::optional<std::string>>& env, const std::filesystem::path& sorties)
    : m_err(sorties.string() + ".err"), m_out(sorties.string() + ".out") {
    // A map sorts the variables by name and lets the caller's entries override inherited ones.
    std::map<std::string, std::string> variables;
    for (char** e = environ; *e; ++e) {
        std::string s(*e);
        const auto eg = s.find('=');
        if (eg != std::string::npos) variables[s.substr(0, eg)] = s.substr(eg + 1);
    }
    for (const auto& [k, v] : env) {
        if (v)
            variables[k] = *v;
        else
            variables.erase(k);
    }
    std::vector<std::string> texte_env;
    for (const auto& [k, v] : variables) texte_env.push_back(k + "=" + v);
    std::vector<char*> envp;
    // envp and argv point into texte_env and argv_s, which stay alive until execve runs in the
    // child.
    for (auto& s : texte_env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_s{programme};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argv_s) argv.push_back(s.data());
    argv.push_back(nullptr);

    // The child's copy of the vectors above is all it needs, so it does no further allocation
    // before execve.
    m_pid = ::fork();
    if (m_pid < 0) throw std::runtime_error("fork");
    if (m_pid == 0) {
        // In the child, both files are created or truncated with mode 0600 before fd 2 and fd 1
        // are redirected; a failed execve exits with 127.
        const int err = ::open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int out = ::open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, 2);
        ::dup2(out, 1);
        ::execve(programme.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
}

Processus::~Processus() {
    // A child not yet reaped by attendre is killed and waited for, so no zombie remains.
    if (!m_code) {
        ::kill(m_pid, SIGKILL);
        int statut;
        ::waitpid(m_pid, &statut, 0);
    }
}

std::optional<int> Processus::attendre(std::chrono::milliseconds delai) {
    if (m_code) return m_code;
    const auto fin = std::chrono::steady_clock::now() + delai;
    for (;;) {
        int statut;
        const pid_t r = ::waitpid(m_pid, &statut, WNOHANG);
        if (r == m_pid) {
            // The exit status for a normal exit, otherwise the negated signal number; SIGKILL, for
            // example, gives -9.
            m_code = WIFEXITED(statut) ? WEXITSTATUS(statut) : -WTERMSIG(statut);
            return m_code;
        }
        // A delay of 0 checks once and returns at once.
        if (std::chrono::steady_clock::now() >= fin) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void Processus::signaler(int signal) { ::kill(m_pid, signal); }

namespace {
std::string lire(const std::filesystem::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}
}  // namespace

std::string Processus::sortie_erreur() const { return lire(m_err); }
std::string Processus::sortie_standard() const { return lire(m_out); }

}  // namespace pixomare::test
