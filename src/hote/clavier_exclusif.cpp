#include "hote/clavier_exclusif.hpp"

#include "hote/fenetre_web.hpp"

namespace pixomare {
namespace {

// A grab asked before the server has mapped the window is refused: retried
// a few times rather than left to chance.
constexpr guint ESSAIS_SAISIE_MS = 50;
constexpr int ESSAIS_SAISIE = 20;

FenetreWeb& de(gpointer donnees) { return *static_cast<FenetreWeb*>(donnees); }

bool saisir(FenetreWeb& f) {
    GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(f.fenetre));
    if (!g) return false;
    GdkSeat* siege = gdk_display_get_default_seat(gdk_window_get_display(g));
    if (!siege) return false;
    const GdkGrabStatus s =
        gdk_seat_grab(siege, g, GDK_SEAT_CAPABILITY_KEYBOARD, TRUE, nullptr, nullptr, nullptr, nullptr);
    f.clavier_saisi = s == GDK_GRAB_SUCCESS;
    return f.clavier_saisi;
}

void relacher(FenetreWeb& f) {
    if (f.essai_saisie) {
        g_source_remove(f.essai_saisie);
        f.essai_saisie = 0;
    }
    if (!f.clavier_saisi) return;
    f.clavier_saisi = false;
    if (GdkSeat* siege = gdk_display_get_default_seat(gdk_display_get_default())) gdk_seat_ungrab(siege);
}

gboolean on_essai_saisie(gpointer donnees) {
    FenetreWeb& f = de(donnees);
    if (saisir(f) || !gtk_widget_get_mapped(GTK_WIDGET(f.fenetre)) || --f.essais_saisie_restants <= 0) {
        f.essai_saisie = 0;
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

gboolean on_map_event(GtkWidget*, GdkEvent*, gpointer donnees) {
    FenetreWeb& f = de(donnees);
    if (!saisir(f) && !f.essai_saisie) {
        // Bounded: the source stops itself once the grab is taken, the
        // window hides or the tries run out; the window's end removes it.
        f.essais_saisie_restants = ESSAIS_SAISIE;
        f.essai_saisie = g_timeout_add(ESSAIS_SAISIE_MS, on_essai_saisie, &f);
    }
    return FALSE;
}

void on_unmap(GtkWidget*, gpointer donnees) { relacher(de(donnees)); }

}  // namespace

void installer_clavier_exclusif(FenetreWeb& f) {
    f.clavier_exclusif = true;
    gtk_widget_add_events(GTK_WIDGET(f.fenetre), GDK_STRUCTURE_MASK);
    g_signal_connect(f.fenetre, "map-event", G_CALLBACK(on_map_event), &f);
    g_signal_connect(f.fenetre, "unmap", G_CALLBACK(on_unmap), &f);
}

void liberer_clavier(FenetreWeb& f) { relacher(f); }

}  // namespace pixomare
