/*
 * Serialises a capture record to JSON text by appending to a caller-owned std::string instead of
 * building a library value first. ecrire_capture_json writes the fields in a fixed order. Strings
 * go through ajouter_chaine_json, which checks UTF-8 once and then escapes using an eight-byte
 * scan. Doubles go through ajouter_reel_json, which writes integral values directly. Every
 * function only appends, so several records can follow one another in one buffer.
 */
#include <cmath>
#include <cstdint>
#include <cstring>

#include "captures/capture.hpp"
#include "captures/json_texte.hpp"
#include "commun/texte.hpp"

// The record's JSON text written straight into the caller's buffer: a
// listing writes a hundred thousand of them. Every value is written as
// the JSON library writes it (compact, UTF-8 kept, control characters
// escaped, invalid UTF-8 replaced), so the text is the same.

namespace pixomare {
namespace {

// Repeats the byte o in all eight bytes of a word: OCTETS(0x20) is 0x2020202020202020, the
// constant each byte lane is compared against.
constexpr uint64_t OCTETS(uint8_t o) { return 0x0101010101010101ull * o; }

// Whether one of the eight bytes needs an escape: a control character, a
// quote or a backslash.
bool a_echapper(uint64_t huit) {
    // zero(v) is nonzero exactly when some byte of v is zero. Subtracting 1 per lane borrows into
    // the high bit only for a zero byte, and ~v drops lanes whose own high bit was set. XOR with a
    // repeated quote or backslash turns a matching byte into zero.
    const auto zero = [](uint64_t v) { return (v - OCTETS(1)) & ~v & OCTETS(0x80); };
    // The same trick against 0x20 flags any byte below 0x20. Bytes from 0x80 up, such as UTF-8
    // bytes, are masked out by ~huit and never count. Only the overall nonzero result is used, not
    // which lane set it.
    const uint64_t controle = (huit - OCTETS(0x20)) & ~huit & OCTETS(0x80);
    return (controle | zero(huit ^ OCTETS('"')) | zero(huit ^ OCTETS('\\'))) != 0;
}

// Precondition: t is valid UTF-8; bytes from 0x80 up, and 0x7f, are copied unchanged. Runs needing
// no escape are appended in one piece starting at debut.
void ajouter_chaine_valide(std::string_view t, std::string& s) {
    static constexpr char HEX[] = "0123456789abcdef";
    s.push_back('"');
    size_t debut = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        // At every eighth index with eight bytes left, eight bytes are checked at once, loaded
        // through memcpy. A clean block advances by eight (7 here plus ++i). A block with a byte
        // to escape falls back to byte checks until the next multiple of eight. The final bytes,
        // fewer than eight, are checked one by one.
        if (uint64_t huit; (i & 7) == 0 && i + 8 <= t.size()) {
            std::memcpy(&huit, t.data() + i, 8);
            if (!a_echapper(huit)) {
                i += 7;
                continue;
            }
        }
        const auto c = static_cast<unsigned char>(t[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        s.append(t.substr(debut, i - debut));
        debut = i + 1;
        switch (c) {
            case '"':
                s.append("\\\"");
                break;
            case '\\':
                s.append("\\\\");
                break;
            case '\b':
                s.append("\\b");
                break;
            case '\f':
                s.append("\\f");
                break;
            case '\n':
                s.append("\\n");
                break;
            case '\r':
                s.append("\\r");
                break;
            case '\t':
                s.append("\\t");
                break;
            default:
                s.append("\\u00");
                s.push_back(HEX[c >> 4]);
                s.push_back(HEX[c & 15]);
        }
    }
    // Flushes the run after the last escape, or the whole text when nothing was escaped.
    s.append(t.substr(debut));
    s.push_back('"');
}

// The key is copied without escaping, so it must need none; every caller here passes an ASCII
// literal.
void ajouter_cle(const char* cle, std::string& s) {
    s.push_back('"');
    s.append(cle);
    s.append("\":");
}

}  // namespace

void ajouter_chaine_json(std::string_view t, std::string& s) {
    if (est_utf8_valide(t))
        ajouter_chaine_valide(t, s);
    else
        ajouter_chaine_valide(utf8_lisible(t), s);
}

void ajouter_reel_json(double v, std::string& s) {
    // JSON has no NaN or infinity, so any non-finite value becomes null.
    if (!std::isfinite(v)) {
        s.append("null");
        return;
    }
    // The library's own shortest form ("1.0", "1.25", "1e-05"…) for the
    // rare values whose form is not plain.
    if (v == std::floor(v) && std::fabs(v) < 1e15 && !std::signbit(v)) {
        // Integral values below 1e15 in magnitude convert to int64_t exactly and are written as
        // the integer plus ".0": 3.0 gives "3.0". signbit sends negatives and -0.0 to the library
        // instead.
        ajouter_entier_json(static_cast<int64_t>(v), s);
        s.append(".0");
        return;
    }
    s.append(JsonOrdonne(v).dump());
}

void ecrire_capture_json(const Capture& c, std::string& s) {
    // id is written first with no comma, so every later field can start with one; both lambdas
    // below prepend it.
    s.append("{\"id\":");
    ajouter_entier_json(c.id, s);
    const auto chaine = [&](const char* cle, const std::string& v) {
        s.push_back(',');
        ajouter_cle(cle, s);
        ajouter_chaine_json(v, s);
    };
    const auto entier = [&](const char* cle, auto v) {
        s.push_back(',');
        ajouter_cle(cle, s);
        ajouter_entier_json(v, s);
    };
    chaine("creeLe", c.cree_le);
    chaine("modifieLe", c.modifie_le);
    chaine("origine", c.origine);
    chaine("rendu", c.rendu);
    chaine("vignette", c.vignette);
    entier("largeur", c.largeur);
    entier("hauteur", c.hauteur);
    chaine("ecran", c.ecran);
    s.append(",\"echelle\":");
    ajouter_reel_json(c.echelle, s);
    chaine("fenetre", c.fenetre);
    chaine("application", c.application);
    chaine("note", c.note);
    s.append(",\"formes\":");
    // An empty array is written directly. Any other value goes through the library's compact dump,
    // with invalid UTF-8 replaced.
    if (c.formes.is_array() && c.formes.empty())
        s.append("[]");
    else
        s.append(c.formes.dump(-1, ' ', false, Json::error_handler_t::replace));
    s.append(",\"recadrage\":");
    if (c.recadrage) {
        // x opens the object without a comma; entier prepends one for the three fields after it.
        s.append("{\"x\":");
        ajouter_entier_json(c.recadrage->x, s);
        entier("y", c.recadrage->y);
        entier("largeur", c.recadrage->largeur);
        entier("hauteur", c.recadrage->hauteur);
        s.push_back('}');
    } else {
        s.append("null");
    }
    s.append(",\"texte\":");
    if (c.texte)
        ajouter_chaine_json(*c.texte, s);
    else
        s.append("null");
    s.append(",\"fond\":");
    if (c.fond) {
        s.append("{\"couleurs\":[");
        ajouter_chaine_json(c.fond->couleurs[0], s);
        s.push_back(',');
        ajouter_chaine_json(c.fond->couleurs[1], s);
        s.push_back(']');
        entier("marge", c.fond->marge);
        entier("arrondi", c.fond->arrondi);
        s.append(c.fond->ombre ? ",\"ombre\":true}" : ",\"ombre\":false}");
    } else {
        s.append("null");
    }
    s.append(",\"dureeMs\":");
    if (c.duree_ms)
        ajouter_entier_json(*c.duree_ms, s);
    else
        s.append("null");
    entier("orientation", static_cast<unsigned>(c.orientation));
    s.push_back('}');
}

}  // namespace pixomare
