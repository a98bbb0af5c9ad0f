// A small window that takes file drops through XDND, for the thumbnail
// drag's end-to-end test. It accepts text/uri-list, copy only; on a drop it
// fetches the URI list and finishes the drop as done. Each fact goes on the standard output, one line each:
//   pret                        the window is drawn
//   survol <offered targets>    a drag entered it
//   uris <escaped data>         the text/uri-list received
//
//   pixomare_cible_depot X Y LARGEUR HAUTEUR
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool survole = false;

void dire(const std::string& ligne) {
    std::puts(ligne.c_str());
    std::fflush(stdout);
}

gboolean on_dessine(GtkWidget*, cairo_t* cr, gpointer) {
    static bool dit = false;
    cairo_set_source_rgb(cr, 0.2, 0.45, 0.3);
    cairo_paint(cr);
    if (!dit) {
        dit = true;
        dire("pret");
    }
    return FALSE;
}

gboolean on_motion(GtkWidget*, GdkDragContext* contexte, gint, gint, guint, gpointer) {
    if (!survole) {
        survole = true;
        std::string ligne = "survol";
        for (GList* c = gdk_drag_context_list_targets(contexte); c; c = c->next) {
            gchar* nom = gdk_atom_name(GDK_POINTER_TO_ATOM(c->data));
            ligne += std::string(" ") + nom;
            g_free(nom);
        }
        dire(ligne);
    }
    return TRUE;
}

void on_leave(GtkWidget*, GdkDragContext*, guint, gpointer) { survole = false; }

gboolean on_drop(GtkWidget* w, GdkDragContext* contexte, gint, gint, guint temps, gpointer) {
    gtk_drag_get_data(w, contexte, gdk_atom_intern_static_string("text/uri-list"), temps);
    return TRUE;
}

void on_recu(GtkWidget*, GdkDragContext* contexte, gint, gint, GtkSelectionData* donnees, guint, guint temps,
             gpointer) {
    const gint n = gtk_selection_data_get_length(donnees);
    const std::string texte =
        n > 0 ? std::string(reinterpret_cast<const char*>(gtk_selection_data_get_data(donnees)), n) : "";
    gchar* echappe = g_strescape(texte.c_str(), nullptr);
    dire(std::string("uris ") + echappe);
    g_free(echappe);
    gtk_drag_finish(contexte, TRUE, FALSE, temps);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage : %s X Y LARGEUR HAUTEUR\n", argv[0]);
        return 2;
    }
    GtkWidget* fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(fenetre), "Dépôt d'essai");
    gtk_window_set_decorated(GTK_WINDOW(fenetre), FALSE);
    gtk_window_move(GTK_WINDOW(fenetre), std::atoi(argv[1]), std::atoi(argv[2]));
    gtk_window_set_default_size(GTK_WINDOW(fenetre), std::atoi(argv[3]), std::atoi(argv[4]));
    GtkWidget* zone = gtk_drawing_area_new();
    gtk_container_add(GTK_CONTAINER(fenetre), zone);
    const GtkTargetEntry cibles[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
    gtk_drag_dest_set(zone, static_cast<GtkDestDefaults>(GTK_DEST_DEFAULT_MOTION | GTK_DEST_DEFAULT_HIGHLIGHT), cibles,
                      1, GDK_ACTION_COPY);
    g_signal_connect(zone, "draw", G_CALLBACK(on_dessine), nullptr);
    g_signal_connect(zone, "drag-motion", G_CALLBACK(on_motion), nullptr);
    g_signal_connect(zone, "drag-leave", G_CALLBACK(on_leave), nullptr);
    g_signal_connect(zone, "drag-drop", G_CALLBACK(on_drop), nullptr);
    g_signal_connect(zone, "drag-data-received", G_CALLBACK(on_recu), nullptr);
    g_signal_connect(fenetre, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(fenetre);
    gtk_main();
    return 0;
}
