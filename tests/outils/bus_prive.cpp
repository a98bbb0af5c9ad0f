/*
 * Starts a dbus-daemon of the test's own on a socket inside its temporary folder, and waits up to
 * ten seconds for the socket to appear. The address is set only once the socket exists. The
 * destructor sends SIGTERM and waits up to ten seconds for the daemon to end.
 */
#include "outils/bus_prive.hpp"

#include <signal.h>

namespace pixomare::test {

BusPrive::BusPrive() {
    const auto socket = m_dossier / "bus";
    m_demon = std::make_unique<Processus>(
        "/usr/bin/dbus-daemon",
        std::vector<std::string>{"--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket.string()},
        std::map<std::string, std::optional<std::string>>{}, m_dossier / "demon");
    // If the socket never appears, the address stays empty and tests can tell that the bus is
    // missing.
    if (attendre_que([&] { return std::filesystem::exists(socket); }, std::chrono::seconds(10)))
        m_adresse = "unix:path=" + socket.string();
}

BusPrive::~BusPrive() {
    m_demon->signaler(SIGTERM);
    m_demon->attendre(std::chrono::seconds(10));
}

}  // namespace pixomare::test
