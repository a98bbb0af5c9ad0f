/*
 * Decodes standard padded base64 into bytes. decoder_base64 checks the length and counts the
 * trailing '=' characters. It then turns each group of four characters into a 24-bit block through
 * valeur_base64, writing three bytes, or fewer for a padded last group. An empty text yields no
 * bytes.
 */
#include "commun/base64.hpp"

#include <new>
#include <string>

namespace pixomare {
namespace {

int valeur_base64(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

Resultat<std::vector<uint8_t>> decoder_base64(std::string_view t) {
    if (t.size() % 4 != 0)
        return Erreur("base64 : longueur de " + std::to_string(t.size()) + " caractères indécodable");
    size_t bourrage = 0;
    // Example: an 8-character text ending in "==" has 2 pad characters, so its last group reads 2
    // characters and gives 1 byte, 4 bytes in all. An '=' anywhere else fails valeur_base64.
    if (!t.empty() && t.back() == '=') bourrage = t.size() >= 2 && t[t.size() - 2] == '=' ? 2 : 1;
    std::vector<uint8_t> octets;
    try {
        // Reserves the upper bound; padding only makes the result shorter.
        octets.reserve(t.size() / 4 * 3);
    } catch (const std::bad_alloc&) {
        return Erreur("mémoire insuffisante");
    }
    for (size_t i = 0; i < t.size(); i += 4) {
        const bool dernier = i + 4 == t.size();
        const size_t utiles = dernier ? 4 - bourrage : 4;
        uint32_t bloc = 0;
        for (size_t k = 0; k < 4; ++k) {
            int v = 0;
            if (k < utiles) {
                v = valeur_base64(t[i + k]);
                if (v < 0) return Erreur("base64 : caractère invalide à la position " + std::to_string(i + k));
            }
            bloc = (bloc << 6) | static_cast<uint32_t>(v);
        }
        // Canonical form: the bits the padding leaves over are zero.
        if ((bourrage == 1 && dernier && (bloc & 0xFF)) || (bourrage == 2 && dernier && (bloc & 0xFFFF)))
            return Erreur("base64 : bits de fin non nuls");
        octets.push_back(static_cast<uint8_t>(bloc >> 16));
        if (utiles > 2) octets.push_back(static_cast<uint8_t>(bloc >> 8));
        if (utiles > 3) octets.push_back(static_cast<uint8_t>(bloc));
    }
    return octets;
}

}  // namespace pixomare
