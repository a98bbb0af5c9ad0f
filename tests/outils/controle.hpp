#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commun/json_strict.hpp"
#include "commun/resultat.hpp"

namespace pixomare::test {

// Client of the program's test-only control channel (a Unix socket of JSON
// lines): runs script in a window by label, takes a window's snapshot,
// closes a window.
class ClientControle {
public:
    // Waits for the socket to appear, then connects.
    static Resultat<std::unique_ptr<ClientControle>> connecter(
        const std::filesystem::path& chemin, std::chrono::milliseconds delai = std::chrono::seconds(20));
    ~ClientControle();
    ClientControle(const ClientControle&) = delete;
    ClientControle& operator=(const ClientControle&) = delete;

    // Runs `script` as the body of an async function in the page (so it
    // may await and must return its result) and gives its JSON result, or
    // the page's error text.
    Resultat<Json> executer(std::string_view label, std::string_view script,
                            std::chrono::milliseconds delai = std::chrono::seconds(20));
    // Runs the script until it returns true, or the delay ends.
    bool attendre_vrai(std::string_view label, std::string_view script,
                       std::chrono::milliseconds delai = std::chrono::seconds(20));
    // PNG bytes of what the window shows.
    Resultat<std::vector<uint8_t>> capturer(std::string_view label,
                                            std::chrono::milliseconds delai = std::chrono::seconds(20));

    // Chooses an item of the notification area's menu by its id.
    Resultat<void> choisir_menu(std::string_view id, std::chrono::milliseconds delai = std::chrono::seconds(20));

    // How many navigations the window's policy has stopped so far.
    Resultat<int> navigations_refusees(std::string_view label,
                                       std::chrono::milliseconds delai = std::chrono::seconds(20));

    // Asks the window to close, as its close button does.
    Resultat<void> fermer(std::string_view label, std::chrono::milliseconds delai = std::chrono::seconds(20));

private:
    explicit ClientControle(int fd) : m_fd(fd) {}
    Resultat<Json> demander(Json demande, std::chrono::milliseconds delai);
    int m_fd;
    uint64_t m_dernier_id = 0;
    std::string m_tampon;
};

}  // namespace pixomare::test
