#pragma once

#include <gdk/gdk.h>

#include "commun/resultat.hpp"

namespace pixomare::gtk {

// Gives the window's X11 bounding and input shapes the region (logical
// pixels) before returning; null gives back the whole window. GDK sends the
// input shape at once but puts the bounding shape off until the window next
// paints, and a page that draws nothing new may not paint for seconds: the
// hole would take the pointer but still hide what lies beneath.
Resultat<void> poser_formes_natives(GdkWindow* fenetre, const cairo_region_t* forme);

}  // namespace pixomare::gtk
