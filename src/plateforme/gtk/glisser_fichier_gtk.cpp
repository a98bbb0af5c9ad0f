#include "plateforme/gtk/glisser_fichier_gtk.hpp"

#include <gtk/gtk.h>

#include <climits>
#include <string>

#include "plateforme/glib/uri_fichier.hpp"
#include "plateforme/gtk/gobjet.hpp"

namespace pixomare {
namespace {

enum Cible : guint { CIBLE_URIS = 1, CIBLE_GNOME };

constexpr const char* CLE = "pixomare-glisser";

// One drag, owned by its source widget. Ends exactly once: at the drag's
// end, or when the widget goes before GTK said the drag ended.
struct Glisser {
    GlisserFichier::Fin fin;
    std::string uris;
    std::string gnome;
    gtk::GRef<GdkPixbuf> apercu;
    bool echoue = false;

    void terminer(Resultat<bool> r) {
        if (!fin) return;
        auto f = std::move(fin);
        fin = nullptr;
        try {
            f(std::move(r));
        } catch (...) {
            // Nothing may unwind into GTK.
        }
    }
    ~Glisser() { terminer(Erreur("la fin du glisser n'a pas été signalée")); }
};

Glisser& de(gpointer donnees) { return *static_cast<Glisser*>(donnees); }

void donner(GtkSelectionData* selection, const std::string& octets) {
    if (octets.size() > static_cast<size_t>(INT_MAX)) return;
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                           reinterpret_cast<const guchar*>(octets.data()), static_cast<gint>(octets.size()));
}

void on_drag_begin(GtkWidget*, GdkDragContext* contexte, gpointer g) {
    // Top-left corner at the pointer, as the file explorer's own drags.
    if (de(g).apercu) gtk_drag_set_icon_pixbuf(contexte, de(g).apercu.get(), 0, 0);
}

void on_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint info, guint, gpointer g) {
    if (info == CIBLE_URIS)
        donner(selection, de(g).uris);
    else if (info == CIBLE_GNOME)
        donner(selection, de(g).gnome);
}

gboolean on_drag_failed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer g) {
    de(g).echoue = true;
    // No flying back to the card: the drag is over once the user let go.
    return TRUE;
}

gboolean detruire_plus_tard(gpointer source) {
    gtk_widget_destroy(GTK_WIDGET(source));
    return G_SOURCE_REMOVE;
}

void on_drag_end(GtkWidget* source, GdkDragContext* contexte, gpointer g) {
    // A target that took the drop but reported the transfer failed is no drop.
    de(g).terminer(!de(g).echoue && gdk_drag_drop_succeeded(contexte));
    g_idle_add(detruire_plus_tard, source);
}

// The preview as GTK draws it, black standing for transparency as in the
// system's own file drags; null when the bytes do not decode.
gtk::GRef<GdkPixbuf> decoder_apercu(const std::vector<uint8_t>& octets) {
    if (octets.empty()) return {};
    auto chargeur = gtk::GRef<GdkPixbufLoader>::adopter(gdk_pixbuf_loader_new());
    const bool lu = gdk_pixbuf_loader_write(chargeur.get(), octets.data(), octets.size(), nullptr);
    const bool ferme = gdk_pixbuf_loader_close(chargeur.get(), nullptr);
    GdkPixbuf* image = lu && ferme ? gdk_pixbuf_loader_get_pixbuf(chargeur.get()) : nullptr;
    if (!image) return {};
    return gtk::GRef<GdkPixbuf>::adopter(gdk_pixbuf_add_alpha(image, TRUE, 0, 0, 0));
}

class GlisserFichierGtk final : public GlisserFichier {
public:
    explicit GlisserFichierGtk(TrouverFenetreGtk trouver) : m_trouver(std::move(trouver)) {}

    void glisser(std::string_view label, const std::filesystem::path& fichier, std::vector<uint8_t> apercu,
                 Fin fin) override {
        GtkWindow* fenetre = m_trouver(label);
        if (!fenetre || !gtk_widget_get_window(GTK_WIDGET(fenetre)))
            return fin(Erreur("la fenêtre « " + std::string(label) + " » n'a pas de fenêtre native"));
        auto uri = uri_de_fichier_existant(fichier);
        if (!uri) return fin(Erreur(fichier.string() + " : " + uri.error()));

        auto* g = new Glisser{std::move(fin), *uri + "\r\n", "copy\n" + *uri, decoder_apercu(apercu)};
        // Our own source widget: the page window may close during the drag,
        // and would take the drag's handlers with it.
        GtkWidget* source = gtk_invisible_new_for_screen(gtk_widget_get_screen(GTK_WIDGET(fenetre)));
        g_object_set_data_full(G_OBJECT(source), CLE, g, [](gpointer d) { delete static_cast<Glisser*>(d); });
        g_signal_connect(source, "drag-begin", G_CALLBACK(on_drag_begin), g);
        g_signal_connect(source, "drag-data-get", G_CALLBACK(on_drag_data_get), g);
        g_signal_connect(source, "drag-failed", G_CALLBACK(on_drag_failed), g);
        g_signal_connect(source, "drag-end", G_CALLBACK(on_drag_end), g);

        const GtkTargetEntry cibles[] = {{const_cast<gchar*>("text/uri-list"), 0, CIBLE_URIS},
                                         {const_cast<gchar*>("x-special/gnome-copied-files"), 0, CIBLE_GNOME}};
        GtkTargetList* liste = gtk_target_list_new(cibles, G_N_ELEMENTS(cibles));
        GdkDragContext* contexte = gtk_drag_begin_with_coordinates(source, liste, GDK_ACTION_COPY, 1, nullptr, -1, -1);
        gtk_target_list_unref(liste);
        if (!contexte) {
            g->terminer(Erreur("le système refuse de commencer le glisser"));
            gtk_widget_destroy(source);
        }
    }

private:
    TrouverFenetreGtk m_trouver;
};

}  // namespace

std::unique_ptr<GlisserFichier> creer_glisser_fichier_gtk(TrouverFenetreGtk trouver) {
    return std::make_unique<GlisserFichierGtk>(std::move(trouver));
}

}  // namespace pixomare
