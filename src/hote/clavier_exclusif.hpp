#pragma once

namespace pixomare {

struct FenetreWeb;

// While the window is mapped it holds the keyboard grab, so its keys reach
// it whatever window the window manager focuses; the grab goes when the
// window is unmapped or destroyed.
void installer_clavier_exclusif(FenetreWeb& f);

// Releases the grab; safe to call more than once.
void liberer_clavier(FenetreWeb& f);

}  // namespace pixomare
