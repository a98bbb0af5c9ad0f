// The GTK folder dialog under Xvfb, answered through the X server.
#include "plateforme/gtk/choix_dossier_gtk.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "outils/dossier_temp.hpp"
#include "outils/processus.hpp"

using namespace pixomare;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using Reponse = Resultat<std::optional<fs::path>>;

// Polls pred until it holds or delai runs out, 20 s by default. Before each check it drains every
// pending GTK event without blocking, so the dialog can map and the answer callback can run on
// this thread meanwhile.
template <class P>
bool attendre_gtk(P pred, std::chrono::milliseconds delai = 20s) {
    return test::attendre_que(
        [&] {
            while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
            return pred();
        },
        delai);
}

// Returns the mapped toplevel whose title equals titre, or nullptr. If several match, the last one
// listed wins. Only the list is freed, not the windows in it.
GtkWindow* boite_ouverte(const char* titre) {
    GtkWindow* trouvee = nullptr;
    GList* fenetres = gtk_window_list_toplevels();
    for (GList* l = fenetres; l; l = l->next) {
        auto* w = GTK_WINDOW(l->data);
        const char* t = gtk_window_get_title(w);
        if (t && std::string(t) == titre && gtk_widget_get_mapped(GTK_WIDGET(w))) trouvee = w;
    }
    g_list_free(fenetres);
    return trouvee;
}

// Keys sent through the X server to the dialog, as a user would type them.
// The loop runs meanwhile: xdotool remaps keys for some characters and
// expects each to be read before it restores the map.
void taper(const fs::path& sorties, const std::vector<std::string>& touches) {
    // xdotool waits until a visible window with exactly this title exists, focuses it and waits
    // for the focus, then runs the given key commands.
    std::vector<std::string> args{"search",      "--sync", "--onlyvisible", "--name", "^Nouveau dossier des captures$",
                                  "windowfocus", "--sync"};
    args.insert(args.end(), touches.begin(), touches.end());
    test::Processus xdotool("/usr/bin/xdotool", args, {}, sorties);
    std::optional<int> code;
    // Zero-timeout checks keep the GTK loop turning until xdotool exits. A non-zero exit code
    // fails the test and shows the tool's error output.
    ASSERT_TRUE(attendre_gtk([&] { return (code = xdotool.attendre(0ms)).has_value(); })) << "xdotool still running";
    ASSERT_EQ(code, 0) << xdotool.sortie_erreur();
}

}  // namespace

TEST(ChoixDossierGtk, AnnulerPuisChoisirUnDossier) {
    // Without a display GTK cannot start, so the test is skipped rather than failed.
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "pas d'écran X";
    test::DossierTemp d;
    fs::create_directories(d / "choisi");
    GtkWidget* principale = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show(principale);
    std::vector<std::string> cherchees;
    // The owner lookup records every label it is asked for and always answers the main window, so
    // the test can see when an owner is sought, and for which label.
    auto choix = creer_choix_dossier_gtk([&](std::string_view label) {
        cherchees.emplace_back(label);
        return GTK_WINDOW(principale);
    });

    std::optional<Reponse> fin;
    int appels = 0;
    choix->choisir("Nouveau dossier des captures", "principale", [&](Reponse r) {
        ++appels;
        fin = std::move(r);
    });
    GtkWindow* boite = nullptr;
    ASSERT_TRUE(attendre_gtk([&] { return (boite = boite_ouverte("Nouveau dossier des captures")) != nullptr; }));
    // The owner label was looked up once, and the dialog is modal and transient for that window.
    EXPECT_EQ(cherchees, std::vector<std::string>{"principale"});
    EXPECT_EQ(gtk_window_get_transient_for(boite), GTK_WINDOW(principale)) << "owned by the main window";
    EXPECT_TRUE(gtk_window_get_modal(boite));
    taper(d / "echap", {"key", "Escape"});
    ASSERT_TRUE(attendre_gtk([&] { return fin.has_value(); }));
    ASSERT_TRUE(*fin) << fin->error();
    // Escape gives a success that carries no path, not an error.
    EXPECT_EQ(**fin, std::nullopt) << "cancelled";
    EXPECT_TRUE(attendre_gtk([&] { return boite_ouverte("Nouveau dossier des captures") == nullptr; }));

    // Without an owner. Typing a path through xdotool races the location
    // field's completion, so the folder is picked through the toolkit.
    fin.reset();
    choix->choisir("Nouveau dossier des captures", std::nullopt, [&](Reponse r) {
        ++appels;
        fin = std::move(r);
    });
    ASSERT_TRUE(attendre_gtk([&] { return (boite = boite_ouverte("Nouveau dossier des captures")) != nullptr; }));
    EXPECT_EQ(gtk_window_get_transient_for(boite), nullptr);
    // With std::nullopt the lookup is not called again, so the count stays at the one call from
    // the first round.
    EXPECT_EQ(cherchees.size(), 1u) << "no owner asked for";
    ASSERT_TRUE(gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(boite), (d / "choisi").c_str()));
    // The folder change lands asynchronously, so the loop runs until the chooser reports it before
    // the dialog is accepted.
    attendre_gtk([&] {
        gchar* courant = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(boite));
        const bool pret = courant && fs::path(courant) == d / "choisi";
        g_free(courant);
        return pret;
    });
    gtk_dialog_response(GTK_DIALOG(boite), GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(attendre_gtk([&] { return fin.has_value(); }));
    ASSERT_TRUE(*fin) << fin->error();
    EXPECT_EQ(**fin, std::optional<fs::path>(d / "choisi"));

    // A dialog that goes with its owner answers as cancelled.
    fin.reset();
    choix->choisir("Nouveau dossier des captures", "principale", [&](Reponse r) {
        ++appels;
        fin = std::move(r);
    });
    ASSERT_TRUE(attendre_gtk([&] { return boite_ouverte("Nouveau dossier des captures") != nullptr; }));
    // Destroying the owner while the dialog is still open must still produce exactly one callback.
    gtk_widget_destroy(principale);
    ASSERT_TRUE(attendre_gtk([&] { return fin.has_value(); }));
    ASSERT_TRUE(*fin) << fin->error();
    EXPECT_EQ(**fin, std::nullopt);
    // Three rounds and three calls, so no dialog answered twice.
    EXPECT_EQ(appels, 3) << "one answer per dialog";
}
