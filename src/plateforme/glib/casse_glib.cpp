/*
 * Uppercases only the first character of UTF-8 text through GLib, copying every byte after it
 * unchanged.
 */
#include <glib.h>

#include "plateforme/casse.hpp"

namespace pixomare {

std::string majuscule_initiale(std::string_view texte) {
    if (texte.empty()) return {};
    const gchar* debut = texte.data();
    const gchar* fin = texte.data() + texte.size();
    // A first character that does not decode, whether invalid or cut short (GLib answers
    // (gunichar)-1 or -2), leaves the text exactly as it came.
    if (g_utf8_get_char_validated(debut, fin - debut) >= static_cast<gunichar>(-2)) return std::string(texte);
    const gchar* suite = g_utf8_next_char(debut);
    gchar* majuscule = g_utf8_strup(debut, suite - debut);
    std::string resultat(majuscule);
    g_free(majuscule);
    resultat.append(suite, fin);
    return resultat;
}

}  // namespace pixomare
