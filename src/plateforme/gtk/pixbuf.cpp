/*
 * Copies an RGBA picture into a GBytes and wraps it in an 8-bit RGB-with-alpha pixbuf whose row
 * stride is four bytes per pixel.
 */
#include "plateforme/gtk/pixbuf.hpp"

#include <climits>

namespace pixomare::gtk {

GRef<GdkPixbuf> pixbuf_rgba(const ImageRgba& image) {
    if (image.largeur == 0 || image.hauteur == 0 || image.pixels.size() != image.octets()) return {};
    // The stride largeur * 4 is passed as an int, so wider pictures are refused.
    if (image.largeur > INT_MAX / 4 || image.hauteur > INT_MAX) return {};
    GBytes* octets = g_bytes_new(image.pixels.data(), image.pixels.size());
    auto p = GRef<GdkPixbuf>::adopter(
        gdk_pixbuf_new_from_bytes(octets, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.largeur),
                                  static_cast<int>(image.hauteur), static_cast<int>(image.largeur) * 4));
    g_bytes_unref(octets);
    return p;
}

}  // namespace pixomare::gtk
