/*
 * Checks, repairs, splits and trims UTF-8 text, all through one decoder that reads one code point
 * and answers 0 for any malformed, overlong, surrogate or out-of-range sequence. Each caller moves
 * ahead by the returned length and decides what a 0 means. Validation fails on it. Repair writes
 * U+FFFD and skips one byte. Splitting and trimming keep the byte as word content.
 */
#include "commun/texte.hpp"

#include <cstdint>
#include <cstring>

namespace pixomare {
namespace {

// Decodes one code point at i; returns its length, 0 when the bytes are not
// valid UTF-8 there.
size_t decoder(std::string_view t, size_t i, char32_t& c) {
    const auto o = [&](size_t k) { return static_cast<unsigned char>(t[k]); };
    const unsigned char b = o(i);
    if (b < 0x80) {
        c = b;
        return 1;
    }
    size_t n;
    char32_t min;
    // The lead byte sets the length and keeps its payload bits. min is the smallest code point
    // that length may carry, so the overlong C0 80 decodes to 0, which is below 0x80, and is
    // refused.
    if ((b & 0xE0) == 0xC0) {
        n = 2, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4, c = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, and so is a following byte that is not
    // of the form 10xxxxxx.
    if (i + n > t.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((o(i + k) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (o(i + k) & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

bool est_utf8_valide(std::string_view texte) {
    for (size_t i = 0; i < texte.size();) {
        // Eight ASCII bytes at a time: most texts are mostly ASCII.
        if (uint64_t huit; i + 8 <= texte.size()) {
            std::memcpy(&huit, texte.data() + i, 8);
            // The mask tests the high bit of all eight bytes; if every bit is clear they are all
            // ASCII and are skipped without decoding. A tail shorter than eight bytes is decoded
            // one sequence at a time.
            if ((huit & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        char32_t c;
        const size_t n = decoder(texte, i, c);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string utf8_lisible(std::string_view texte) {
    std::string sortie;
    sortie.reserve(texte.size());
    for (size_t i = 0; i < texte.size();) {
        char32_t c;
        const size_t n = decoder(texte, i, c);
        if (n == 0) {
            // U+FFFD encoded in UTF-8. Only the one bad byte is used up, so decoding starts again
            // at the next byte.
            sortie.append("\xEF\xBF\xBD");
            ++i;
        } else {
            sortie.append(texte.substr(i, n));
            i += n;
        }
    }
    return sortie;
}

bool est_espace_unicode(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::vector<std::string> decouper_mots(std::string_view texte) {
    std::vector<std::string> mots;
    std::string courant;
    for (size_t i = 0; i < texte.size();) {
        char32_t c;
        size_t n = decoder(texte, i, c);
        if (n == 0) {
            courant.push_back(texte[i]);
            ++i;
            continue;
        }
        if (est_espace_unicode(c)) {
            if (!courant.empty()) mots.push_back(std::move(courant));
            courant.clear();
        } else {
            courant.append(texte.substr(i, n));
        }
        i += n;
    }
    if (!courant.empty()) mots.push_back(std::move(courant));
    return mots;
}

std::string rogner(std::string_view texte) {
    size_t debut = texte.size(), fin = 0;
    for (size_t i = 0; i < texte.size();) {
        char32_t c;
        size_t n = decoder(texte, i, c);
        // An invalid byte counts as non-space and as one byte long, so it stays in the kept range
        // like any word content.
        const bool espace = n != 0 && est_espace_unicode(c);
        if (n == 0) n = 1;
        if (!espace) {
            if (debut == texte.size()) debut = i;
            fin = i + n;
        }
        i += n;
    }
    // If debut is still at the size, no non-space byte was found, so empty or all-space input
    // gives an empty string.
    if (debut == texte.size()) return {};
    return std::string(texte.substr(debut, fin - debut));
}

std::string_view rogner_espaces_tabulations(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace pixomare
