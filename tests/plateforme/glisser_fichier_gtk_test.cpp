// The GTK file drag's refusals before any drag starts, under Xvfb.
#include "plateforme/gtk/glisser_fichier_gtk.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fstream>

#include "outils/dossier_temp.hpp"

using namespace pixomare;

// One window is realized and the other never is, so three refusals can be checked: a missing file,
// a label the lookup does not know, and a window without a native window.
TEST(GlisserFichierGtk, SansFichierNiFenetreLeGlisserNeCommencePas) {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "pas d'écran X";
    GtkWidget* fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* jamais_realisee = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_realize(fenetre);
    test::DossierTemp d;
    // The lookup maps "vignettes" to the realized window and "cachee" to the unrealized one; any
    // other label gets null.
    const auto source = creer_glisser_fichier_gtk([&](std::string_view label) -> GtkWindow* {
        if (label == "vignettes") return GTK_WINDOW(fenetre);
        if (label == "cachee") return GTK_WINDOW(jamais_realisee);
        return nullptr;
    });
    // Runs one drag and returns its single result. If no result came back before glisser returned,
    // it returns true, so the caller's ASSERT_FALSE fails too instead of reading an empty vector.
    const auto fin_de = [&](std::string_view label, const std::filesystem::path& fichier) {
        std::vector<Resultat<bool>> fins;
        source->glisser(label, fichier, {1, 2, 3}, [&](Resultat<bool> r) { fins.push_back(std::move(r)); });
        EXPECT_EQ(fins.size(), 1u) << "the end comes before the call returns";
        return fins.empty() ? Resultat<bool>(true) : fins[0];
    };
    const auto absent = fin_de("vignettes", d / "absent.rendu.png");
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.error(),
              (d / "absent.rendu.png").string() + " : fichier ou dossier introuvable (No such file or directory)");
    // The file now exists, so the two remaining refusals come from the window lookup rather than
    // from the path.
    std::ofstream(d / "present.png") << "png";
    // The lookup returns null for "inconnue"; only the failure is checked here, not its message.
    EXPECT_FALSE(fin_de("inconnue", d / "present.png"));
    const auto cachee = fin_de("cachee", d / "present.png");
    ASSERT_FALSE(cachee);
    EXPECT_EQ(cachee.error(), "la fenêtre « cachee » n'a pas de fenêtre native");
    gtk_widget_destroy(fenetre);
    gtk_widget_destroy(jamais_realisee);
}
