/*
 * Shows a GTK folder chooser and reports the outcome once through a callback. Accept gives the
 * path, while cancel or close gives an empty optional. A choice that is not a local folder gives
 * an error. A heap Attente is shared by the dialog's response and destroy handlers, and the
 * destroy connection's notifier deletes it, so it lives as long as the dialog.
 */
#include "plateforme/gtk/choix_dossier_gtk.hpp"

#include <gtk/gtk.h>

#include <string>

#include "commun/rappel_c.hpp"

namespace pixomare {
namespace {

// Lives as long as its dialog; answers once, whatever ends the dialog.
struct Attente {
    ChoixDossier::Fin fin;
    // Set by the first answer, so that a response followed by the destroy it causes still reports
    // only once.
    bool donnee = false;
    void terminer(Resultat<std::optional<std::filesystem::path>> r) {
        if (donnee) return;
        donnee = true;
        fin(std::move(r));
    }
};

Resultat<std::optional<std::filesystem::path>> dossier_pris(GtkFileChooser* choix) {
    // Null when the chosen item has no local path; its URI then names it in the error.
    if (gchar* nom = gtk_file_chooser_get_filename(choix)) {
        std::filesystem::path p(nom);
        g_free(nom);
        return std::optional<std::filesystem::path>(std::move(p));
    }
    gchar* uri = gtk_file_chooser_get_uri(choix);
    const std::string cause = uri ? std::string(uri) + " n'est pas un dossier local" : "aucun dossier n'est choisi";
    g_free(uri);
    return Erreur(cause);
}

void on_response(GtkDialog* boite, gint reponse, gpointer donnees) {
    auto* attente = static_cast<Attente*>(donnees);
    sans_exception([&] {
        if (reponse == GTK_RESPONSE_ACCEPT)
            attente->terminer(dossier_pris(GTK_FILE_CHOOSER(boite)));
        else
            attente->terminer(std::optional<std::filesystem::path>());
    });
    // Destroying here fires on_destroy, which finds the answer already given and does nothing.
    gtk_widget_destroy(GTK_WIDGET(boite));
}

void on_destroy(GtkWidget*, gpointer donnees) {
    sans_exception([donnees] { static_cast<Attente*>(donnees)->terminer(std::optional<std::filesystem::path>()); });
}

class ChoixDossierGtk final : public ChoixDossier {
public:
    explicit ChoixDossierGtk(TrouverFenetreGtk trouver) : m_trouver(std::move(trouver)) {}

    void choisir(const std::string& titre, const std::optional<std::string>& proprietaire, Fin fin) override {
        // With no label or no finder, the dialog has no parent and is not made modal.
        GtkWindow* parent = proprietaire && m_trouver ? m_trouver(*proprietaire) : nullptr;
        GtkWidget* boite =
            gtk_file_chooser_dialog_new(titre.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Annuler",
                                        GTK_RESPONSE_CANCEL, "_Choisir", GTK_RESPONSE_ACCEPT, nullptr);
        gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(boite), TRUE);
        gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(boite), TRUE);
        gtk_dialog_set_default_response(GTK_DIALOG(boite), GTK_RESPONSE_ACCEPT);
        if (parent) {
            gtk_window_set_modal(GTK_WINDOW(boite), TRUE);
            gtk_window_set_destroy_with_parent(GTK_WINDOW(boite), TRUE);
        }
        auto* attente = new Attente{std::move(fin)};
        g_signal_connect(boite, "response", G_CALLBACK(on_response), attente);
        // The notifier frees the Attente when this connection is dropped along with the dialog.
        g_signal_connect_data(
            boite, "destroy", G_CALLBACK(on_destroy), attente,
            [](gpointer d, GClosure*) { delete static_cast<Attente*>(d); }, GConnectFlags(0));
        gtk_window_present(GTK_WINDOW(boite));
    }

private:
    TrouverFenetreGtk m_trouver;
};

}  // namespace

std::unique_ptr<ChoixDossier> creer_choix_dossier_gtk(TrouverFenetreGtk trouver) {
    return std::make_unique<ChoixDossierGtk>(std::move(trouver));
}

}  // namespace pixomare
