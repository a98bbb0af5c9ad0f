#pragma once

namespace pixomare {

struct FenetreWeb;

// Connects the window's and the view's GTK and WebKit signals to the host:
// window events, navigation and new-window refusal, permissions, the last
// pointer press, page close and the message channel. Every handler points
// at `f`, which disconnects them when it goes.
void connecter_signaux(FenetreWeb& f);

}  // namespace pixomare
