#include "outils/rendu_texte.hpp"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace pixomare::test {
namespace {

PangoLayout* disposer(cairo_t* cr, std::string_view texte, double taille_px) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* police = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(police, taille_px * PANGO_SCALE);
    pango_layout_set_font_description(layout, police);
    pango_font_description_free(police);
    pango_layout_set_text(layout, texte.data(), static_cast<int>(texte.size()));
    return layout;
}

ImageRgba dessiner(std::string_view texte, double taille_px, uint32_t largeur, uint32_t hauteur, uint32_t x,
                   uint32_t y) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(largeur), static_cast<int>(hauteur));
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    PangoLayout* layout = disposer(cr, texte, taille_px);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    ImageRgba image{largeur, hauteur, std::vector<uint8_t>(4ull * largeur * hauteur)};
    const uint8_t* donnees = cairo_image_surface_get_data(surface);
    const int pas = cairo_image_surface_get_stride(surface);
    for (uint32_t j = 0; j < hauteur; ++j) {
        for (uint32_t i = 0; i < largeur; ++i) {
            uint32_t p;
            std::memcpy(&p, donnees + static_cast<size_t>(j) * pas + 4ull * i, 4);
            uint8_t* o = &image.pixels[4ull * (static_cast<size_t>(j) * largeur + i)];
            o[0] = (p >> 16) & 0xff;
            o[1] = (p >> 8) & 0xff;
            o[2] = p & 0xff;
            o[3] = 255;
        }
    }
    cairo_surface_destroy(surface);
    return image;
}

}  // namespace

ImageRgba image_de_texte(std::string_view texte, double taille_px, uint32_t marge) {
    cairo_surface_t* mesure = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(mesure);
    PangoLayout* layout = disposer(cr, texte, taille_px);
    int l = 0, h = 0;
    pango_layout_get_pixel_size(layout, &l, &h);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(mesure);
    if (l <= 0 || h <= 0) throw std::runtime_error("texte vide");
    return dessiner(texte, taille_px, static_cast<uint32_t>(l) + 2 * marge, static_cast<uint32_t>(h) + 2 * marge,
                    marge, marge);
}

ImageRgba ecran_de_texte(std::string_view texte, double taille_px, uint32_t largeur, uint32_t hauteur, uint32_t x,
                         uint32_t y) {
    return dessiner(texte, taille_px, largeur, hauteur, x, y);
}

}  // namespace pixomare::test
