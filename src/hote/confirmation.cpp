/*
 * Opens a non-blocking warning box and turns its outcome into a single yes or no. A heap Attente
 * is shared by the response and destroy handlers, and it is freed when the destroy handler is
 * released with the box.
 */
#include "hote/confirmation.hpp"

#include "commun/rappel_c.hpp"

namespace pixomare {
namespace {

// donnee makes fin run at most once. An answer is always followed by the box's destruction, which
// calls terminer again and is ignored.
struct Attente {
    std::function<void(bool)> fin;
    bool donnee = false;
    void terminer(bool oui) {
        if (donnee) return;
        donnee = true;
        fin(oui);
    }
};

void sur_reponse(GtkDialog* boite, gint reponse, gpointer donnees) {
    // Cancel, Escape and the close button all give false; only GTK_RESPONSE_OK gives true.
    sans_exception([&] { static_cast<Attente*>(donnees)->terminer(reponse == GTK_RESPONSE_OK); });
    // This destruction fires sur_destruction, which finds the answer already given.
    gtk_widget_destroy(GTK_WIDGET(boite));
}

void sur_destruction(GtkWidget*, gpointer donnees) {
    // Covers a box destroyed without any response, such as with its parent, and answers false.
    sans_exception([donnees] { static_cast<Attente*>(donnees)->terminer(false); });
}

}  // namespace

void demander_confirmation(GtkWindow* parent, const DemandeConfirmation& demande, std::function<void(bool)> fin) {
    GtkWidget* boite = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING,
                                              GTK_BUTTONS_NONE, "%s", demande.message.c_str());
    gtk_window_set_title(GTK_WINDOW(boite), demande.titre.c_str());
    GtkWidget* annuler = gtk_dialog_add_button(GTK_DIALOG(boite), demande.annuler.c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(boite), demande.ok.c_str(), GTK_RESPONSE_OK);
    // The confirmed action destroys: Entrée must take the safe answer.
    gtk_dialog_set_default_response(GTK_DIALOG(boite), GTK_RESPONSE_CANCEL);
    gtk_widget_grab_focus(annuler);
    gtk_window_set_keep_above(GTK_WINDOW(boite), TRUE);
    auto* attente = new Attente{std::move(fin)};
    g_signal_connect(boite, "response", G_CALLBACK(sur_reponse), attente);
    g_signal_connect_data(
        boite, "destroy", G_CALLBACK(sur_destruction), attente,
        [](gpointer d, GClosure*) { delete static_cast<Attente*>(d); }, GConnectFlags(0));
    gtk_window_present(GTK_WINDOW(boite));
}

}  // namespace pixomare
