/*
 * Decides which URIs count as the host's own pages or allowed navigations, by exact prefix match
 * against ORIGINE_PAGES. Also makes random hexadecimal tokens from the kernel's getrandom.
 */
#include "hote/origine.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace pixomare {

bool est_page_de_confiance(std::string_view uri) {
    return uri.size() > ORIGINE_PAGES.size() && uri.substr(0, ORIGINE_PAGES.size()) == ORIGINE_PAGES &&
           uri[ORIGINE_PAGES.size()] == '/';
}

bool navigation_permise(std::string_view uri) {
    return est_page_de_confiance(uri) || uri == "about:blank" || uri == "about:srcdoc";
}

std::string jeton_aleatoire() {
    std::array<uint8_t, 16> octets{};
    size_t lu = 0;
    while (lu < octets.size()) {
        const ssize_t n = ::getrandom(octets.data() + lu, octets.size() - lu, 0);
        // getrandom may return fewer bytes or be interrupted by a signal, so the loop keeps
        // reading until all 16 bytes are filled; any other failure throws.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("aléa du système indisponible");
        lu += static_cast<size_t>(n);
    }
    // Each byte becomes two lowercase digits, high nibble first, so the token is always 32
    // characters.
    static constexpr char HEXA[] = "0123456789abcdef";
    std::string s;
    for (uint8_t o : octets) {
        s += HEXA[o >> 4];
        s += HEXA[o & 15];
    }
    return s;
}

}  // namespace pixomare
