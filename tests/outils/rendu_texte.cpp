/*
 * Renders text with Pango onto Cairo RGB24 surfaces and converts the result to ImageRgba for
 * tests. disposer builds the layout that every drawing path uses; image_de_texte first measures
 * the text on a 1×1 surface, then draws it with a margin; ecran_de_texte draws on a page of fixed
 * size; ecran_d_etiquettes paints filled boxes with labels. ecran_de_boutons builds one fixed
 * screen of buttons and lists the space-separated words of its labels.
 */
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
    // The absolute size is in device pixels scaled by PANGO_SCALE, so it does not depend on any
    // resolution setting.
    pango_font_description_set_absolute_size(police, taille_px * PANGO_SCALE);
    pango_layout_set_font_description(layout, police);
    // The layout keeps its own copy of the description, so it can be freed at once.
    pango_font_description_free(police);
    // The length is passed explicitly, so texte need not be null-terminated.
    pango_layout_set_text(layout, texte.data(), static_cast<int>(texte.size()));
    return layout;
}

ImageRgba vers_rgba(cairo_surface_t* surface, uint32_t largeur, uint32_t hauteur) {
    ImageRgba image{largeur, hauteur, std::vector<uint8_t>(4ull * largeur * hauteur)};
    const uint8_t* donnees = cairo_image_surface_get_data(surface);
    // Rows are stride bytes apart, which may exceed four bytes per pixel times largeur, so each
    // row is addressed through pas.
    const int pas = cairo_image_surface_get_stride(surface);
    for (uint32_t j = 0; j < hauteur; ++j) {
        for (uint32_t i = 0; i < largeur; ++i) {
            uint32_t p;
            // memcpy reads each native-endian 32-bit pixel without any alignment assumption; RGB24
            // keeps red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
            std::memcpy(&p, donnees + static_cast<size_t>(j) * pas + 4ull * i, 4);
            uint8_t* o = &image.pixels[4ull * (static_cast<size_t>(j) * largeur + i)];
            o[0] = (p >> 16) & 0xff;
            o[1] = (p >> 8) & 0xff;
            o[2] = p & 0xff;
            // RGB24 has no alpha, so every pixel is opaque.
            o[3] = 255;
        }
    }
    return image;
}

ImageRgba dessiner(std::string_view texte, double taille_px, uint32_t largeur, uint32_t hauteur, uint32_t x,
                   uint32_t y) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(largeur), static_cast<int>(hauteur));
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // The white background is painted first, then the ink is set to a near-black 0.1 grey for the
    // text.
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    PangoLayout* layout = disposer(cr, texte, taille_px);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_destroy(cr);
    // The flush makes Cairo's drawing visible in the surface data before it is read.
    cairo_surface_flush(surface);

    ImageRgba image = vers_rgba(surface, largeur, hauteur);
    cairo_surface_destroy(surface);
    return image;
}

}  // namespace

ImageRgba image_de_texte(std::string_view texte, double taille_px, uint32_t marge) {
    // This 1×1 surface only serves to measure the laid-out text in pixels.
    cairo_surface_t* mesure = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(mesure);
    PangoLayout* layout = disposer(cr, texte, taille_px);
    int l = 0, h = 0;
    pango_layout_get_pixel_size(layout, &l, &h);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(mesure);
    // Text that lays out with no width or no height is rejected with an exception.
    if (l <= 0 || h <= 0) throw std::runtime_error("texte vide");
    // For example, a 120×20 text with marge 5 gives a 130×30 image with the text drawn at (5, 5).
    return dessiner(texte, taille_px, static_cast<uint32_t>(l) + 2 * marge, static_cast<uint32_t>(h) + 2 * marge, marge,
                    marge);
}

ImageRgba ecran_de_texte(std::string_view texte, double taille_px, uint32_t largeur, uint32_t hauteur, uint32_t x,
                         uint32_t y) {
    return dessiner(texte, taille_px, largeur, hauteur, x, y);
}

ImageRgba ecran_d_etiquettes(uint32_t largeur, uint32_t hauteur, std::array<uint8_t, 3> fond,
                             const std::vector<Etiquette>& etiquettes, double taille_px) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(largeur), static_cast<int>(hauteur));
    cairo_t* cr = cairo_create(surface);
    const auto couleur = [cr](std::array<uint8_t, 3> c) {
        cairo_set_source_rgb(cr, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0);
    };
    couleur(fond);
    cairo_paint(cr);
    for (const auto& e : etiquettes) {
        couleur(e.fond);
        cairo_rectangle(cr, e.x, e.y, e.largeur, e.hauteur);
        cairo_fill(cr);
        PangoLayout* layout = disposer(cr, e.texte, taille_px);
        int l = 0, h = 0;
        pango_layout_get_pixel_size(layout, &l, &h);
        couleur(e.encre);
        // Text starts 12 pixels right of the box's left edge and is centred vertically; a 44-pixel
        // box with 19-pixel-high text starts it 12.5 pixels down.
        cairo_move_to(cr, e.x + 12.0, e.y + (static_cast<double>(e.hauteur) - h) / 2);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    ImageRgba image = vers_rgba(surface, largeur, hauteur);
    cairo_surface_destroy(surface);
    return image;
}

EcranDeBoutons ecran_de_boutons() {
    using C = std::array<uint8_t, 3>;
    const C blanc{255, 255, 255}, sombre{30, 30, 36}, clair{235, 235, 235}, page{245, 245, 245};
    // Each entry is a text, a box x, y, width and height, then the box colour and the ink colour.
    const std::vector<Etiquette> etiquettes{
        {"Paramètres du compte", 0, 0, 900, 70, sombre, clair},
        {"Enregistrer", 30, 100, 160, 44, C{26, 115, 217}, blanc},
        {"Supprimer", 210, 100, 160, 44, C{204, 38, 38}, blanc},
        {"Valider", 390, 100, 160, 44, C{33, 153, 77}, blanc},
        {"Partager", 570, 100, 200, 44, C{115, 51, 166}, C{242, 242, 242}},
        {"Le rapport mensuel est prêt", 30, 220, 820, 40, page, C{25, 25, 25}},
        {"Annuler", 30, 290, 180, 44, C{242, 140, 26}, blanc},
        {"Fermer", 230, 290, 180, 44, C{51, 51, 56}, C{217, 217, 217}},
        {"Télécharger", 430, 290, 260, 44, C{0, 120, 212}, blanc},
    };
    // The screen is 900×380 in the page colour, with 16-pixel text.
    EcranDeBoutons e{ecran_d_etiquettes(900, 380, page, etiquettes, 16), {}};
    for (const auto& t : etiquettes) {
        std::string_view reste = t.texte;
        while (!reste.empty()) {
            // Splits at each space; find gives npos on the last word, clamped to the size, and
            // empty pieces from doubled spaces are skipped, so "Le rapport mensuel est prêt"
            // yields five words.
            const size_t fin = std::min(reste.find(' '), reste.size());
            if (fin > 0) e.mots.emplace_back(reste.substr(0, fin));
            reste.remove_prefix(std::min(fin + 1, reste.size()));
        }
    }
    return e;
}

}  // namespace pixomare::test
