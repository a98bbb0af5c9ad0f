/*
 * Shared helpers for the update tests: reading and writing files, base64 through GLib, and running
 * external tools to completion. CleDeTest gets a key pair from the project's key tool and signs
 * files with minisign. ServeurHttps makes a self-signed certificate and runs openssl s_server over
 * a folder. Both go through executer, which marks the current test failed on a non-zero exit code
 * instead of throwing, and returns whatever output there was. The server's port is read from
 * openssl's output after it binds port 0, so url() is only meaningful once the constructor has
 * returned.
 */
#pragma once

#include <glib.h>
#include <signal.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "outils/dossier_temp.hpp"
#include "outils/processus.hpp"

namespace pixomare::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline std::string lire_fichier(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Parent folders are created first, so a path in a new subfolder works. The stream is a temporary,
// flushed and closed at the end of the statement.
inline void ecrire_fichier(const fs::path& p, const std::string& texte) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << texte;
}

inline std::string base64(const std::string& octets) {
    // g_autofree releases the GLib buffer after the returned std::string has been built from it.
    g_autofree char* t = g_base64_encode(reinterpret_cast<const guchar*>(octets.data()), octets.size());
    return t;
}

// Runs a tool to its end; its standard output.
inline std::string executer(const fs::path& dossier, const std::string& programme,
                            const std::vector<std::string>& args) {
    // The counter gives each run its own path under `dossier`, so several tools run from the same
    // folder do not share one.
    static int n = 0;
    Processus p(programme, args, {}, dossier / ("outil-" + std::to_string(++n)));
    // The wait is up to 60 seconds. The exit code is checked with EXPECT_EQ, so a failure is
    // reported with the tool's error output but the test goes on.
    const auto code = p.attendre(60s);
    EXPECT_EQ(code, 0) << programme << " : " << p.sortie_erreur();
    return p.sortie_standard();
}

// A signing key pair made by the project's own tool.
struct CleDeTest {
    fs::path secrete;
    std::string publique;  // the program's setting: base64 of the public-key file

    explicit CleDeTest(const fs::path& dossier, const std::string& nom = "cle") : secrete(dossier / (nom + ".secret")) {
        // The key tool prints the public setting followed by newlines. These are stripped so the
        // value can be compared and passed on as is.
        publique = executer(dossier, PIXOMARE_OUTIL_CLE, {secrete.string()});
        while (!publique.empty() && publique.back() == '\n') publique.pop_back();
    }

    // Base64 of the minisign signature file of `fichier`, as a manifest holds it.
    std::string signer(const fs::path& fichier, bool heritee = false) const {
        const fs::path sig = fichier.string() + ".minisig";
        std::vector<std::string> args{"-S", "-s", secrete.string(), "-m", fichier.string(), "-x", sig.string()};
        // With "-l", minisign makes a legacy signature rather than the default prehashed one.
        if (heritee) args.push_back("-l");
        executer(fichier.parent_path(), "/usr/bin/minisign", args);
        return base64(lire_fichier(sig));
    }
};

// A local HTTPS server (loopback only) serving the files of `racine`, with a
// self-signed certificate made for it.
class ServeurHttps {
public:
    explicit ServeurHttps(const fs::path& dossier) : m_dossier(dossier), m_racine(dossier / "www") {
        fs::create_directories(m_racine);
        executer(dossier, "/usr/bin/openssl",
                 {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                  (dossier / "serveur.key").string(), "-out", certificat().string(), "-days", "2", "-subj",
                  "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        // Port 0 lets the system pick a free port. exec makes openssl replace the shell, so the
        // process held by m_processus is the server itself. Standard input comes from /dev/null.
        const std::string commande = "cd '" + m_racine.string() + "' && exec /usr/bin/openssl s_server -WWW" +
                                     " -accept 127.0.0.1:0 -cert '" + certificat().string() + "' -key '" +
                                     (dossier / "serveur.key").string() + "' < /dev/null";
        m_processus =
            std::make_unique<Processus>("/bin/sh", std::vector<std::string>{"-c", commande},
                                        std::map<std::string, std::optional<std::string>>{}, dossier / "serveur");
        // Readiness waits for the ACCEPT line to end in a newline, so the port digits are never
        // read while half written.
        const bool pret = attendre_que([&] {
            return m_processus->sortie_standard().find("ACCEPT 127.0.0.1:") != std::string::npos &&
                   m_processus->sortie_standard().back() == '\n';
        });
        if (!pret) throw std::runtime_error("serveur HTTPS de test : " + m_processus->sortie_erreur());
        const std::string sortie = m_processus->sortie_standard();
        m_port = std::stoi(sortie.substr(sortie.find("ACCEPT 127.0.0.1:") + 17));
    }

    // Connections are refused from then on.
    void arreter() {
        // SIGKILL ends the server at once, and the wait that follows reaps it.
        m_processus->signaler(SIGKILL);
        m_processus->attendre(20s);
    }

    // Clients must be given this certificate to trust the self-signed server.
    fs::path certificat() const { return m_dossier / "serveur.pem"; }
    const fs::path& racine() const { return m_racine; }
    std::string url(const std::string& chemin) const { return "https://127.0.0.1:" + std::to_string(m_port) + chemin; }

private:
    fs::path m_dossier, m_racine;
    std::unique_ptr<Processus> m_processus;
    int m_port = 0;
};

}  // namespace pixomare::test
