#pragma once

#include <memory>

#include "plateforme/menus.hpp"

namespace pixomare {

// GtkStatusIcon (XEmbed trays) and GtkMenu. GTK must be initialised.
std::unique_ptr<Menus> creer_menus_gtk();

}  // namespace pixomare
