#pragma once

#include <string>
#include <string_view>

namespace pixomare {

// The name under which the pages' messages reach the host.
inline constexpr std::string_view CANAL_MESSAGES = "pixomare";

// The script world that alone holds the message channel and the window's
// token. Page script never runs in it, and the host injects into it in the
// top frame only: a message can only come from the bridge of the main frame.
inline constexpr std::string_view MONDE_PONT = "pixomare-pont";

// The window property through which the host delivers events to a page.
inline constexpr std::string_view RECEPTEUR_EVENEMENTS = "__PIXOMARE_RECEVOIR__";

// Source of the script run at document start in a window's top frame, in
// the page's world: it defines window.__PIXOMARE__ for that window and
// knows no secret. label is serialised as JSON, never spliced as text;
// base_media is the media server's URL prefix (empty without one); opaque
// tells the page that its window shows no transparency, so it paints its
// own background.
std::string script_pont(std::string_view label, std::string_view base_media, bool opaque = false);

// Source of the script run at document start in the top frame's MONDE_PONT:
// it adds the token to each message the page's bridge hands over and posts
// it to the host.
std::string script_pont_isole(std::string_view jeton);

}  // namespace pixomare
