/*
 * Sends a cairo region straight to the X server as a window's bounding and input shapes, scaled to
 * device pixels. The requests run under a GDK error trap, so a refused request comes back as an
 * error result instead of an X error.
 */
#include "plateforme/gtk/formes_natives.hpp"

// clang-format off
#include <gdk/gdkx.h>
#include <X11/extensions/shape.h>
// clang-format on

#include <algorithm>
#include <string>
#include <vector>

#include "commun/saturation.hpp"

namespace pixomare::gtk {

Resultat<void> poser_formes_natives(GdkWindow* fenetre, const cairo_region_t* forme) {
    GdkDisplay* affichage = gdk_window_get_display(fenetre);
    if (!GDK_IS_X11_DISPLAY(affichage)) return Erreur("formes de fenêtre réservées à X11");
    Display* d = GDK_DISPLAY_XDISPLAY(affichage);
    const Window w = GDK_WINDOW_XID(fenetre);
    gdk_x11_display_error_trap_push(affichage);
    // With no region, a None mask on both kinds removes the shape, so the whole window shows and
    // takes input again.
    if (!forme) {
        XShapeCombineMask(d, w, ShapeBounding, 0, 0, None, ShapeSet);
        XShapeCombineMask(d, w, ShapeInput, 0, 0, None, ShapeSet);
    } else {
        // Logical to device pixels, with a scale below 1 taken as 1. At scale 2, a rectangle at
        // (10, 5) of 30 by 20 goes out at (20, 10), 60 by 40. The int64_t product is formed before
        // sature narrows it to XRectangle's short fields.
        const int64_t e = std::max(1, gdk_window_get_scale_factor(fenetre));
        const int n = cairo_region_num_rectangles(forme);
        std::vector<XRectangle> rectangles;
        rectangles.reserve(static_cast<size_t>(std::max(0, n)));
        for (int i = 0; i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(forme, i, &r);
            rectangles.push_back({sature<short>(r.x * e), sature<short>(r.y * e), sature<unsigned short>(r.width * e),
                                  sature<unsigned short>(r.height * e)});
        }
        // A cairo region lists its rectangles in Y-X bands, as the request asks.
        for (const int genre : {ShapeBounding, ShapeInput})
            XShapeCombineRectangles(d, w, genre, 0, 0, rectangles.data(), static_cast<int>(rectangles.size()), ShapeSet,
                                    YXBanded);
    }
    // The pop waits for the server: the shapes hold from here on.
    if (const int code = gdk_x11_display_error_trap_pop(affichage); code != 0)
        return Erreur("forme de fenêtre refusée par le serveur X (erreur " + std::to_string(code) + ")");
    return {};
}

}  // namespace pixomare::gtk
