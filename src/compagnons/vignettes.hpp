#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "captures/capture.hpp"
#include "commun/json_strict.hpp"

namespace pixomare {

class Application;

// Puts a just-saved capture on top of the thumbnail stack, as the stack's
// rules decide. Returns at once.
void pousser_vignette(Application& app, Capture capture);

// Replaces the stack's card of an edited capture, if it holds one. Returns
// at once.
void rafraichir_vignette_modifiee(Application& app, Capture capture);

// Takes a deleted capture's cards off the stack. Returns at once.
void retirer_vignette_supprimee(Application& app, int64_t id);

// When a capture starts: builds the stack window hidden ahead of its first
// card, if the stack is on. Returns at once.
void preparer_fenetre_vignettes(Application& app);

// The push itself, on the blocking pool: nothing with the stack off;
// otherwise the capture goes on top and the pill comes back.
void empiler_capture_vignettes(Application& app, Capture capture);
// The early opening's blocking half.
void ouvrir_vignettes_si_actives(Application& app);

}  // namespace pixomare
