/*
 * Builds and reads back the Exec value of a desktop entry that starts one program path. Writing
 * uses two layers: command-line quoting (a backslash before `"`, `` ` ``, `$` and `\`, with `%`
 * doubled), then the string-value escapes, which is why a quoted character gets two backslashes.
 * Reading undoes them in the reverse order: lire_valeur_chaine removes the string escapes, then
 * the first argument is unquoted and `%%` collapsed. Failures are errno codes: EILSEQ for a path
 * that cannot be written, EINVAL for a value that cannot be read.
 */
#include "plateforme/linux/ligne_exec.hpp"

#include <cerrno>

#include "commun/texte.hpp"

namespace pixomare {
namespace {

// Undoes the escapes that every string value of a desktop entry may hold.
std::expected<std::string, int> lire_valeur_chaine(std::string_view valeur) {
    std::string sortie;
    sortie.reserve(valeur.size());
    for (size_t i = 0; i < valeur.size(); ++i) {
        if (valeur[i] != '\\') {
            sortie += valeur[i];
            continue;
        }
        // A backslash at the very end escapes nothing, so it is refused, as is any letter other
        // than s, n, t, r or backslash after it.
        if (++i == valeur.size()) return std::unexpected(EINVAL);
        switch (valeur[i]) {
            case 's':
                sortie += ' ';
                break;
            case 'n':
                sortie += '\n';
                break;
            case 't':
                sortie += '\t';
                break;
            case 'r':
                sortie += '\r';
                break;
            case '\\':
                sortie += '\\';
                break;
            default:
                return std::unexpected(EINVAL);
        }
    }
    return sortie;
}

// The same four characters are escaped by ligne_exec and accepted after a backslash by
// programme_de_ligne_exec, so both directions agree.
bool echappe_entre_guillemets(char c) { return c == '"' || c == '`' || c == '$' || c == '\\'; }

}  // namespace

std::expected<std::string, int> ligne_exec(std::string_view programme) {
    if (programme.empty() || !est_utf8_valide(programme)) return std::unexpected(EILSEQ);
    std::string sortie = "\"";
    for (const char c : programme) {
        const auto u = static_cast<unsigned char>(c);
        if (echappe_entre_guillemets(c)) {
            // The quoting backslash is itself a backslash of the string value.
            sortie += "\\\\";
            // For `$` this writes `\\$`; for `\` it writes four backslashes, which string
            // unescaping turns into two and unquoting into one.
            sortie += c == '\\' ? std::string_view("\\\\") : std::string_view(&c, 1);
        } else if (c == '%') {
            // A lone `%` would be read as a field code.
            sortie += "%%";
        } else if (c == '\n') {
            sortie += "\\n";
        } else if (c == '\t') {
            sortie += "\\t";
        } else if (c == '\r') {
            sortie += "\\r";
        } else if (u < 0x20 || u == 0x7F) {
            return std::unexpected(EILSEQ);
        } else {
            sortie += c;
        }
    }
    sortie += '"';
    return sortie;
}

std::expected<std::string, int> programme_de_ligne_exec(std::string_view valeur) {
    const auto texte = lire_valeur_chaine(valeur);
    if (!texte) return std::unexpected(texte.error());
    std::string_view reste = *texte;
    while (!reste.empty() && reste.front() == ' ') reste.remove_prefix(1);
    if (reste.empty()) return std::unexpected(EINVAL);

    std::string argument;
    if (reste.front() == '"') {
        size_t i = 1;
        for (;; ++i) {
            // Reaching the end before the closing quote leaves the argument unterminated.
            if (i == reste.size()) return std::unexpected(EINVAL);
            const char c = reste[i];
            if (c == '"') break;
            if (c == '\\') {
                // Inside quotes a backslash may only precede one of the four quoted characters;
                // anything else is malformed.
                if (++i == reste.size() || !echappe_entre_guillemets(reste[i])) return std::unexpected(EINVAL);
                argument += reste[i];
            } else {
                argument += c;
            }
        }
        // After the closing quote only the end or a space separating the next argument may follow,
        // so `"a"b` is refused.
        if (i + 1 < reste.size() && reste[i + 1] != ' ') return std::unexpected(EINVAL);
    } else {
        // The argument runs to the first space, or to the end when find returns npos, since substr
        // then takes the rest.
        argument = reste.substr(0, reste.find(' '));
    }

    std::string programme;
    for (size_t i = 0; i < argument.size(); ++i) {
        if (argument[i] != '%') {
            programme += argument[i];
        } else if (i + 1 < argument.size() && argument[i + 1] == '%') {
            programme += '%';
            ++i;
        } else {
            // A field code stands for something the launcher supplies, not a path.
            return std::unexpected(EINVAL);
        }
    }
    // An empty first argument, as from `""`, names no program.
    if (programme.empty()) return std::unexpected(EINVAL);
    return programme;
}

}  // namespace pixomare
