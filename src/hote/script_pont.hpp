#pragma once

#include <string>
#include <string_view>

namespace pixomare {

// The name under which the pages' messages reach the host.
inline constexpr std::string_view CANAL_MESSAGES = "pixomare";

// The window property through which the host delivers events to a page.
inline constexpr std::string_view RECEPTEUR_EVENEMENTS = "__PIXOMARE_RECEVOIR__";

// Source of the script run at document start in a window's top frame: it
// defines window.__PIXOMARE__ for that window. label and jeton are
// serialised as JSON, never spliced as text; base_media is the media
// server's URL prefix (empty without one).
std::string script_pont(std::string_view label, std::string_view jeton, std::string_view base_media);

}  // namespace pixomare
