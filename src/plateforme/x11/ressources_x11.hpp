#pragma once

#include <string_view>

namespace pixomare {

// The scale factor named by the `Xft.dpi` entry of a resource-manager text
// (the root window's RESOURCE_MANAGER), divided by 96; 1.0 when the entry
// is missing or not a positive finite number.
double echelle_depuis_ressources(std::string_view ressources);

}  // namespace pixomare
