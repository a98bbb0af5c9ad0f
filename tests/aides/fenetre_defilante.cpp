// A scrollable window for the scrolling capture's end-to-end test: a tall
// picture of numbered coloured lines in a GtkScrolledWindow without
// scroll bars, undecorated at a given place. The picture is also written
// as a PNG file, so the test compares against the document in one piece.
//
//   pixomare_fenetre_defilante X Y LARGEUR HAUTEUR HAUTEUR_DOCUMENT FICHIER.png
#include <cairo.h>
#include <sys/resource.h>
#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

cairo_surface_t* document(int largeur, int hauteur) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, largeur, hauteur);
    cairo_t* cr = cairo_create(s);
    PangoLayout* texte = pango_cairo_create_layout(cr);
    PangoFontDescription* police = pango_font_description_from_string("Sans 14");
    pango_layout_set_font_description(texte, police);
    constexpr int LIGNE = 28;
    for (int n = 0; n * LIGNE < hauteur; ++n) {
        const double teinte = (n * 37 % 360) / 360.0;
        cairo_set_source_rgb(cr, 0.55 + 0.45 * teinte, 0.95 - 0.5 * teinte, 0.6 + 0.3 * ((n * 7) % 5) / 4.0);
        cairo_rectangle(cr, 0, n * LIGNE, largeur, LIGNE);
        cairo_fill(cr);
        // A strip whose length grows with the number: no two lines alike.
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.3);
        cairo_rectangle(cr, largeur - 20 - (n % 150), n * LIGNE + 6, (n % 150) + 4, 4);
        cairo_fill(cr);
        const std::string etiquette = "Ligne " + std::to_string(n + 1) + " — défilement";
        pango_layout_set_text(texte, etiquette.c_str(), -1);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, 24, n * LIGNE + 4);
        pango_cairo_show_layout(cr, texte);
    }
    pango_font_description_free(police);
    g_object_unref(texte);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

gboolean on_dessine(GtkWidget*, cairo_t*, gpointer) {
    static bool dit = false;
    if (!dit) {
        dit = true;
        std::puts("pret");
        std::fflush(stdout);
    }
    return FALSE;
}

// Each move of the view, said on the standard output for the test's
// diagnostics.
void on_valeur(GtkAdjustment* a, gpointer) {
    std::printf("vue %.0f\n", gtk_adjustment_get_value(a));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) return 2;
    // A user's application answers the wheel within the capture's step; on
    // a test machine busy with other programs' pages this one must still,
    // so it asks for a better share of the processor where it may.
    (void)setpriority(PRIO_PROCESS, 0, -10);
    gtk_init(&argc, &argv);
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]), largeur = std::atoi(argv[3]),
              hauteur = std::atoi(argv[4]), longueur = std::atoi(argv[5]);
    // The wheel moves the view at once, so that each step shows a still view.
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    cairo_surface_t* image = document(largeur, longueur);
    if (cairo_surface_write_to_png(image, argv[6]) != CAIRO_STATUS_SUCCESS) return 3;

    GtkWidget* fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(fenetre), "Document défilant");
    gtk_window_set_decorated(GTK_WINDOW(fenetre), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(fenetre), largeur, hauteur);
    gtk_window_move(GTK_WINDOW(fenetre), x, y);
    GtkWidget* defilante = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(defilante), GTK_POLICY_EXTERNAL, GTK_POLICY_EXTERNAL);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(defilante), GTK_SHADOW_NONE);
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(defilante), FALSE);
    GtkWidget* vue = gtk_image_new_from_surface(image);
    gtk_container_add(GTK_CONTAINER(defilante), vue);
    if (GtkWidget* viewport = gtk_bin_get_child(GTK_BIN(defilante)); GTK_IS_VIEWPORT(viewport))
        gtk_viewport_set_shadow_type(GTK_VIEWPORT(viewport), GTK_SHADOW_NONE);
    gtk_container_add(GTK_CONTAINER(fenetre), defilante);
    g_signal_connect(vue, "draw", G_CALLBACK(on_dessine), nullptr);
    g_signal_connect(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(defilante)), "value-changed",
                     G_CALLBACK(on_valeur), nullptr);
    g_signal_connect(fenetre, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(fenetre);
    gtk_main();
    cairo_surface_destroy(image);
    return 0;
}
