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

// The JSON array of a list of records, in the list's order.
JsonOrdonne ecrire_captures_json(const std::vector<Capture>& captures);

}  // namespace pixomare
