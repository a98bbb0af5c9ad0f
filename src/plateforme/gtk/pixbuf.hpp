#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "commun/image.hpp"
#include "plateforme/gtk/gobjet.hpp"

namespace pixomare::gtk {

// A pixbuf holding its own copy of the picture; null for an empty or
// inconsistent picture, or one too wide for GDK.
GRef<GdkPixbuf> pixbuf_rgba(const ImageRgba& image);

}  // namespace pixomare::gtk
