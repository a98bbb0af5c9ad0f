#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

#include "plateforme/fenetres.hpp"
#include "plateforme/gtk/gobjet.hpp"

namespace pixomare {

class FenetresWeb;

struct AppuiSouris {
    guint bouton = 0;
    gint x_racine = 0, y_racine = 0;
    guint32 temps = 0;
};

// One page window: its GTK window, its web view and what the host keeps
// about it. Owned by FenetresWeb; main thread only.
struct FenetreWeb {
    FenetreWeb() = default;
    FenetreWeb(const FenetreWeb&) = delete;
    FenetreWeb& operator=(const FenetreWeb&) = delete;
    // Disconnects every signal handler that points at this record.
    ~FenetreWeb();

    FenetresWeb* proprietaire = nullptr;
    std::string label;
    // Secret the window's own top frame sends with every message; another
    // frame of the page cannot read it.
    std::string jeton;
    // GTK owns toplevels; both die through gtk_widget_destroy.
    GtkWindow* fenetre = nullptr;
    WebKitWebView* vue = nullptr;
    gtk::GRef<WebKitUserContentManager> contenu;
    std::optional<AppuiSouris> dernier_appui;
    std::function<void(EvenementFenetre)> gestionnaire;
    std::optional<GeometrieFenetre> geometrie_connue;
    bool redimensionnable = true;
    bool focus_refuse = false;
    std::optional<int> largeur_min, hauteur_min;
    bool processus_perdu = false;
    // Navigations the policy stopped: what tests wait on to know a refusal
    // is done, since a refused navigation leaves nothing else to see.
    int navigations_refusees = 0;
    bool clavier_exclusif = false;
    bool clavier_saisi = false;
    // A pending retry of the keyboard grab (0: none).
    guint essai_saisie = 0;
    int essais_saisie_restants = 0;
    // The outline's corner radius (logical pixels), and whether the window
    // is opaque because nothing composes the screen.
    std::optional<double> arrondi;
    bool opaque = false;
};

}  // namespace pixomare
