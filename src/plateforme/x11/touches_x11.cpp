/*
 * Maps W3C key codes to the keysyms their keys give on a US layout. keysym_de_code first tries the
 * code families it can compute (letters, digits, numpad digits, function keys). It then looks the
 * code up in a fixed table of named keys, built once on first use. Any other code yields NoSymbol.
 */
#include "plateforme/x11/touches_x11.hpp"

#include <X11/X.h>
#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <string>
#include <unordered_map>

namespace pixomare::x11 {
namespace {

// The table is built on the first call and shared afterwards; its keys view string literals, so
// they stay valid for the whole run.
const std::unordered_map<std::string_view, unsigned long>& table_fixe() {
    static const std::unordered_map<std::string_view, unsigned long> t = {
        {"Space", XK_space},
        {"Enter", XK_Return},
        {"Tab", XK_Tab},
        {"Escape", XK_Escape},
        {"Backspace", XK_BackSpace},
        {"Delete", XK_Delete},
        {"Insert", XK_Insert},
        {"Home", XK_Home},
        {"End", XK_End},
        {"PageUp", XK_Prior},
        {"PageDown", XK_Next},
        {"ArrowUp", XK_Up},
        {"ArrowDown", XK_Down},
        {"ArrowLeft", XK_Left},
        {"ArrowRight", XK_Right},
        {"PrintScreen", XK_Print},
        {"ScrollLock", XK_Scroll_Lock},
        {"Pause", XK_Pause},
        {"ContextMenu", XK_Menu},
        {"Minus", XK_minus},
        {"Equal", XK_equal},
        {"BracketLeft", XK_bracketleft},
        {"BracketRight", XK_bracketright},
        {"Backslash", XK_backslash},
        {"Semicolon", XK_semicolon},
        {"Quote", XK_apostrophe},
        {"Backquote", XK_grave},
        {"Comma", XK_comma},
        {"Period", XK_period},
        {"Slash", XK_slash},
        {"IntlBackslash", XK_less},
        {"NumpadAdd", XK_KP_Add},
        {"NumpadSubtract", XK_KP_Subtract},
        {"NumpadMultiply", XK_KP_Multiply},
        {"NumpadDivide", XK_KP_Divide},
        {"NumpadDecimal", XK_KP_Decimal},
        {"NumpadEnter", XK_KP_Enter},
        {"NumpadEqual", XK_KP_Equal},
        {"AudioVolumeUp", XF86XK_AudioRaiseVolume},
        {"AudioVolumeDown", XF86XK_AudioLowerVolume},
        {"AudioVolumeMute", XF86XK_AudioMute},
        {"MediaPlayPause", XF86XK_AudioPlay},
        {"MediaStop", XF86XK_AudioStop},
        {"MediaTrackNext", XF86XK_AudioNext},
        {"MediaTrackPrevious", XF86XK_AudioPrev},
    };
    return t;
}

// "F12" → 12; 0 when the text is not a decimal number of 1 or 2 digits.
unsigned nombre(std::string_view t) {
    // Empty text and text of three or more characters are refused, so n never exceeds 99.
    if (t.empty() || t.size() > 2) return 0;
    unsigned n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    return n;
}

}  // namespace

unsigned long keysym_de_code(std::string_view code) {
    // Lowercase letter keysyms are consecutive, so `KeyS` gives XK_a + 18, which is the keysym of
    // s.
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
        return XK_a + static_cast<unsigned long>(code[3] - 'A');
    // Digit keysyms follow ASCII order, so `Digit5` gives XK_0 + 5.
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
        return XK_0 + static_cast<unsigned long>(code[5] - '0');
    // XK_KP_0 to XK_KP_9 are consecutive, as the letters are.
    if (code.size() == 7 && code.starts_with("Numpad") && code[6] >= '0' && code[6] <= '9')
        return XK_KP_0 + static_cast<unsigned long>(code[6] - '0');
    // The second-character test refuses leading zeros such as `F05`. `F12` gives XK_F1 + 11, while
    // `F25` or `F1a` fall through to the table and end as NoSymbol.
    if (code.starts_with("F") && code.size() >= 2 && code[1] != '0') {
        const unsigned n = nombre(code.substr(1));
        if (n >= 1 && n <= 24) return XK_F1 + (n - 1);
    }
    // Codes such as `ArrowUp` are matched by exact, case-sensitive text.
    const auto& t = table_fixe();
    if (auto it = t.find(code); it != t.end()) return it->second;
    return NoSymbol;
}

}  // namespace pixomare::x11
