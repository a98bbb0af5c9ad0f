/*
 * Parses and checks the text of keyboard and mouse shortcuts. Keyboard text is split on '+', and
 * each part is read as a modifier alias or as one key looked up in a fixed code list. The key's
 * position in that list and the modifier bits build a numeric identifier, and a form with
 * modifiers in a fixed order is produced for storage. Mouse text has its own aliases and button
 * names. valider_declencheur dispatches on the trigger type and keeps only the normalized form.
 */
#include "captures/combinaisons.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <vector>

#include "commun/texte.hpp"
#include "plateforme/raccourcis_globaux.hpp"

namespace pixomare {
namespace {

// ASCII only: bytes outside A–Z, UTF-8 included, are left as they are.
std::string minuscules(std::string_view t) {
    std::string r(t);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// Empty parts are kept, so the validators can refuse them. "Ctrl++S" gives "Ctrl", "", "S", and an
// empty text gives one empty part.
std::vector<std::string_view> decouper_plus(std::string_view t) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto plus = t.find('+');
        parts.push_back(t.substr(0, plus));
        if (plus == std::string_view::npos) return parts;
        t.remove_prefix(plus + 1);
    }
}

// The keys the service knows, by W3C code. Their position in this list
// (with the modifiers) makes the shortcut's identifier, so a combination
// gets the same identifier at every run.
const std::vector<std::string>& codes_connus() {
    // Built once, on first call. The order is 26 letters (KeyA at 0, KeyS at 18), 10 digits from
    // 26, F1–F24 from 36, 10 numpad digits from 60, and the named keys from 70: 115 codes in all.
    // New codes belong at the end, since inserting one earlier shifts every later identifier.
    static const std::vector<std::string> codes = [] {
        std::vector<std::string> c;
        for (char l = 'A'; l <= 'Z'; ++l) c.push_back(std::string("Key") + l);
        for (char d = '0'; d <= '9'; ++d) c.push_back(std::string("Digit") + d);
        for (int f = 1; f <= 24; ++f) c.push_back("F" + std::to_string(f));
        for (char d = '0'; d <= '9'; ++d) c.push_back(std::string("Numpad") + d);
        for (const char* n : {"Space",
                              "Enter",
                              "Tab",
                              "Escape",
                              "Backspace",
                              "Delete",
                              "Insert",
                              "Home",
                              "End",
                              "PageUp",
                              "PageDown",
                              "ArrowUp",
                              "ArrowDown",
                              "ArrowLeft",
                              "ArrowRight",
                              "PrintScreen",
                              "ScrollLock",
                              "Pause",
                              "ContextMenu",
                              "Minus",
                              "Equal",
                              "BracketLeft",
                              "BracketRight",
                              "Backslash",
                              "Semicolon",
                              "Quote",
                              "Backquote",
                              "Comma",
                              "Period",
                              "Slash",
                              "IntlBackslash",
                              "NumpadAdd",
                              "NumpadSubtract",
                              "NumpadMultiply",
                              "NumpadDivide",
                              "NumpadDecimal",
                              "NumpadEnter",
                              "NumpadEqual",
                              "AudioVolumeUp",
                              "AudioVolumeDown",
                              "AudioVolumeMute",
                              "MediaPlayPause",
                              "MediaStop",
                              "MediaTrackNext",
                              "MediaTrackPrevious"})
            c.emplace_back(n);
        return c;
    }();
    return codes;
}

// A key token: its code's position in the list, or nothing.
std::optional<size_t> lire_touche(std::string_view jeton) {
    const std::string bas = minuscules(jeton);
    std::string code;
    // A single character is mapped to its code first: "s" to KeyS, "5" to Digit5, "-" to Minus. An
    // unmapped one such as "!" leaves code empty, which no entry equals.
    if (bas.size() == 1) {
        const char c = bas[0];
        static constexpr std::array<std::pair<char, const char*>, 11> ponctuation = {{{'-', "Minus"},
                                                                                      {'=', "Equal"},
                                                                                      {',', "Comma"},
                                                                                      {'.', "Period"},
                                                                                      {'/', "Slash"},
                                                                                      {'\\', "Backslash"},
                                                                                      {';', "Semicolon"},
                                                                                      {'\'', "Quote"},
                                                                                      {'`', "Backquote"},
                                                                                      {'[', "BracketLeft"},
                                                                                      {']', "BracketRight"}}};
        if (c >= 'a' && c <= 'z')
            code = std::string("Key") + static_cast<char>(c - 'a' + 'A');
        else if (c >= '0' && c <= '9')
            code = std::string("Digit") + c;
        else
            for (const auto& [p, n] : ponctuation)
                if (p == c) code = n;
    }
    const auto& codes = codes_connus();
    // Returns the first position whose code equals the mapped one or whose lowercase name equals
    // the token, so "pageup" and "keys" both match.
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code || minuscules(codes[i]) == bas) return i;
    return std::nullopt;
}

std::optional<uint32_t> lire_modificateur_clavier(std::string_view jeton) {
    const std::string bas = minuscules(jeton);
    // Aliases are compared lowercase, so CmdOrCtrl and CTRL both give Ctrl.
    if (bas == "ctrl" || bas == "control" || bas == "cmdorctrl" || bas == "commandorcontrol") return MODIF_CTRL;
    if (bas == "alt" || bas == "option") return MODIF_ALT;
    if (bas == "shift") return MODIF_SHIFT;
    if (bas == "super" || bas == "meta" || bas == "cmd" || bas == "command") return MODIF_SUPER;
    return std::nullopt;
}

// The stored form of a key: the bare letter or digit, else the code.
std::string nom_stocke(const std::string& code) {
    // The size checks keep only one-letter and one-digit codes: KeyS gives S, Digit7 gives 7, F5
    // stays F5.
    if (code.size() == 4 && code.starts_with("Key")) return code.substr(3);
    if (code.size() == 6 && code.starts_with("Digit")) return code.substr(5);
    return code;
}

// Modifiers always come out as Ctrl, Alt, Shift, Super whatever the typed order, so Alt+Ctrl+S and
// Ctrl+Alt+S get one form.
std::string forme_modificateurs(uint32_t m, bool super_permis) {
    std::string f;
    if (m & MODIF_CTRL) f += "Ctrl+";
    if (m & MODIF_ALT) f += "Alt+";
    if (m & MODIF_SHIFT) f += "Shift+";
    if (super_permis && (m & MODIF_SUPER)) f += "Super+";
    return f;
}

// With exactly Ctrl and Alt, these keys type characters through AltGr.
bool altgr(const std::string& code) {
    static constexpr std::array<std::string_view, 13> touches = {
        "KeyE",      "Minus",     "Equal",     "Quote",       "Comma",        "Slash",        "Period",
        "Backslash", "Semicolon", "Backquote", "BracketLeft", "BracketRight", "IntlBackslash"};
    // Every digit key counts, plus the thirteen listed codes.
    if (code.size() == 6 && code.starts_with("Digit")) return true;
    return std::find(touches.begin(), touches.end(), code) != touches.end();
}

std::string non_reconnue(std::string_view t) {
    return "« " + std::string(t) + " » n'est pas une combinaison reconnue.";
}

}  // namespace

Resultat<CombinaisonClavier> valider_combinaison_clavier(std::string_view texte) {
    // The whole text is trimmed and then each part, so " Ctrl + Alt + S " is accepted.
    const std::string t = rogner(texte);
    uint32_t modificateurs = 0;
    std::optional<size_t> touche;
    for (std::string_view brut : decouper_plus(t)) {
        const std::string jeton = rogner(brut);
        // The key must come last, so any part after it, as in "S+Ctrl", refuses the text; so does
        // an empty part.
        if (jeton.empty() || touche) return Erreur(non_reconnue(texte));
        if (auto m = lire_modificateur_clavier(jeton)) {
            // Bits are OR-ed, so a repeated modifier counts once: Ctrl+Ctrl+S has one modifier and
            // is refused below.
            modificateurs |= *m;
            continue;
        }
        touche = lire_touche(jeton);
        if (!touche) return Erreur(non_reconnue(texte));
    }
    // Modifiers with no key, such as "Ctrl+Alt", are refused.
    if (!touche) return Erreur(non_reconnue(texte));

    const int nombre = std::popcount(modificateurs);
    // At least two distinct modifiers, one of them Ctrl, Alt or Super: Ctrl+Shift+S passes, while
    // Shift+S and Ctrl+S do not.
    if (!(modificateurs & (MODIF_CTRL | MODIF_ALT | MODIF_SUPER)) || nombre < 2)
        return Erreur(
            "Il faut au moins deux touches parmi Ctrl, Alt, Maj et Win, dont Ctrl, Alt ou Win, puis une touche : avec "
            "une "
            "seule, le raccourci prendrait une frappe courante à toutes les applications.");
    const std::string& code = codes_connus()[*touche];
    // Only exactly Ctrl+Alt is refused here; with Shift added, Ctrl+Alt+Shift+E passes.
    if (modificateurs == (MODIF_CTRL | MODIF_ALT) && altgr(code))
        return Erreur(
            "Ctrl+Alt avec cette touche, c'est AltGr : elle sert à taper un caractère (@, #, €). Ajoutez Maj ou "
            "choisissez "
            "une autre touche.");
    CombinaisonClavier c;
    c.modificateurs = modificateurs;
    c.touche = code;
    // The low 16 bits hold the key's position plus one, with the modifier bits above: KeyS at 18
    // gives 19 in the low half. The +1 keeps the low half nonzero, so no accepted combination has
    // 0, the field's default.
    c.identifiant = (modificateurs << 16) | static_cast<uint32_t>(*touche + 1);
    c.forme = forme_modificateurs(modificateurs, true) + nom_stocke(code);
    return c;
}

Resultat<CombinaisonSouris> valider_combinaison_souris(std::string_view texte) {
    const auto non_souris = [&] {
        return Erreur("« " + std::string(texte) +
                      " » n'est pas une combinaison souris reconnue : bouton 4, bouton 5 ou clic de molette.");
    };
    uint32_t modificateurs = 0;
    uint8_t bouton = 0;
    // Unlike keyboard text, parts may come in any order, and Maj is accepted besides Shift.
    for (std::string_view brut : decouper_plus(texte)) {
        const std::string jeton = minuscules(rogner(brut));
        if (jeton == "ctrl" || jeton == "control")
            modificateurs |= MODIF_CTRL;
        else if (jeton == "alt")
            modificateurs |= MODIF_ALT;
        else if (jeton == "maj" || jeton == "shift")
            modificateurs |= MODIF_SHIFT;
        else if (jeton == "win" || jeton == "meta" || jeton == "super")
            return Erreur(
                "La touche Win ne se combine pas à la souris : relâchée seule après le clic, elle ouvrirait le menu "
                "des "
                "applications.");
        else if ((jeton == "bouton4" || jeton == "bouton5" || jeton == "molette") && !bouton)
            bouton = jeton == "molette" ? BOUTON_MOLETTE : jeton == "bouton4" ? BOUTON_4 : BOUTON_5;
        else
            return non_souris();
    }
    if (!bouton)
        return Erreur("« " + std::string(texte) + " » n'a pas de bouton : bouton 4, bouton 5 ou clic de molette.");
    // Shift alone is not enough: Ctrl or Alt must be present.
    if (!(modificateurs & (MODIF_CTRL | MODIF_ALT)))
        return Erreur(
            "Il faut tenir Ctrl ou Alt avec le bouton : seul, il garde son rôle dans toutes les applications.");
    CombinaisonSouris c;
    c.modificateurs = modificateurs;
    c.bouton = bouton;
    // super_permis is false here, and Super can never be set anyway since Win is refused above.
    c.forme = forme_modificateurs(modificateurs, false) + (bouton == BOUTON_MOLETTE ? "Molette"
                                                           : bouton == BOUTON_4     ? "Bouton4"
                                                                                    : "Bouton5");
    return c;
}

Resultat<Declencheur> valider_declencheur(const Declencheur& d, bool aucun_permis) {
    switch (d.type) {
        case TypeDeclencheur::clavier:
            // Only the normalized form of the accepted text is kept; a refusal becomes the result.
            return Declencheur{d.type, PIX_ESSAYER(valider_combinaison_clavier(d.combinaison)).forme};
        case TypeDeclencheur::souris:
            return Declencheur{d.type, PIX_ESSAYER(valider_combinaison_souris(d.combinaison)).forme};
        case TypeDeclencheur::aucun:
            if (!aucun_permis) return Erreur("Le raccourci principal ne peut pas être retiré.");
            // Removal returns a default Declencheur, not the incoming one.
            return Declencheur{};
    }
    // Reached only for a type value outside the three cases.
    return Declencheur{};
}

std::string forme_affichee(std::string_view forme) {
    std::string r;
    for (size_t i = 0; i < forme.size();) {
        // Shift becomes Maj, Super becomes Win, and each '+' gets spaces: Ctrl+Shift+F5 shows as
        // "Ctrl + Maj + F5".
        if (forme.substr(i).starts_with("Shift")) {
            r += "Maj";
            i += 5;
        } else if (forme.substr(i).starts_with("Super")) {
            r += "Win";
            i += 5;
        } else if (forme[i] == '+') {
            r += " + ";
            ++i;
        } else {
            r += forme[i++];
        }
    }
    return r;
}

}  // namespace pixomare
