/*
 * Tests the captures_copier_texte command, which copies a capture's stored text to the clipboard.
 * Rows are inserted directly with chosen text and duration values. The command must then copy
 * non-blank text exactly as stored, and give specific errors for text not yet read (NULL),
 * blank-only text, a video with empty text, an unknown id, and a clipboard refusal.
 */
#include "captures/texte_capture.hpp"

#include <gtest/gtest.h>

#include "contexte/app_state.hpp"
#include "captures/commandes_fichiers.hpp"
#include "captures/lignes_capture.hpp"
#include "faux/application_test.hpp"

using namespace pixomare;

TEST(CopierTexteCapture, SelonLeTexteStocke) {
    test::ApplicationDeTest t;
    enregistrer_commandes_fichiers(t.app->commandes());
    // Inserts a row under the database lock and returns its new id. A nullopt text is stored as
    // NULL, and duree sets the duration column.
    auto inserer = [&](std::optional<std::string> texte, std::optional<int64_t> duree = std::nullopt) {
        auto g = t.app->etat<AppState>().base.verrouiller();
        return *inserer_capture(**g, NouvelleLigne{Horloge::now(), "2026-12/a.png", 4, 4, {}, "[]", texte, duree});
    };
    struct Cas {
        const char* quoi;
        int64_t id;
        std::optional<std::string> copie;  // none: the answer is the error below
        std::string erreur;
    };
    // The ids are inserted once, while the table is built, so each case calls the command against
    // its own row.
    const Cas cas[] = {
        {"pas encore lu", inserer(std::nullopt), {}, "Le texte de cette capture est en cours de lecture."},
        {"blancs et sauts de ligne", inserer(" \n\t\u00a0\r\n"), {}, "Aucun texte reconnu dans cette capture."},
        {"une vidéo", inserer("", 1200), {}, "Aucun texte reconnu dans cette capture."},
        {"un mot entouré d'espaces", inserer("  Facture n° 12 \n"), "  Facture n° 12 \n", ""},
    };
    for (const auto& c : cas) {
        auto r = t.appeler("captures_copier_texte", {{"id", c.id}});
        if (c.copie) {
            ASSERT_TRUE(r) << c.quoi << " : " << r.error();
            EXPECT_EQ(t.presse_papiers.contenu().texte, c.copie) << c.quoi;
        } else {
            ASSERT_FALSE(r) << c.quoi;
            EXPECT_EQ(r.error(), c.erreur) << c.quoi;
        }
    }
    EXPECT_EQ(t.appeler("captures_copier_texte", {{"id", 999}}).error(),
              "Capture 999 introuvable : la requête n'a rendu aucune ligne");
    t.presse_papiers.refus = "occupé";
    // Reuses the row with copyable text, so that the only possible failure is the clipboard
    // refusal.
    EXPECT_EQ(t.appeler("captures_copier_texte", {{"id", cas[3].id}}).error(),
              "Copie dans le presse-papiers impossible : occupé");
}
