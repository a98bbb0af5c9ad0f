// Reading the text of a traced zone: a selection set by the test, the real
// recogniser, a real database and real files.
#include "captures/texte_zone.hpp"

#include <gtest/gtest.h>

#include "contexte/app_state.hpp"
#include "contexte/reglages.hpp"
#include "captures/commandes_fichiers.hpp"
#include "faux/application_test.hpp"
#include "outils/images.hpp"
#include "outils/rendu_texte.hpp"

using namespace pixomare;

// Blank lines, including lines with only whitespace, do not count, and "\r\n" ends a line just
// like "\n". For example, "un\n\ndeux" counts 2.
TEST(CompterLignes, LignesNonVides) {
    const std::pair<const char*, size_t> cas[] = {
        {"", 0}, {" \n\t", 0}, {"un", 1}, {"un\n", 1}, {"un\n\ndeux", 2}, {"un\r\ndeux\r\n", 2}, {"\r\n\r\n", 0},
    };
    for (const auto& [texte, n] : cas) EXPECT_EQ(compter_lignes_non_vides(texte), n) << testing::PrintToString(texte);
}

namespace {

// Each test runs on a test application with a captures folder. The constructor sets a French LANG
// and registers the file commands, so captures_selection_texte can be called.
struct TexteZone : ::testing::Test {
    test::ApplicationDeTest t;
    EtatCaptures& etat = t.avec_captures(t.dossier / "Captures");

    TexteZone() {
        t.env.variables["LANG"] = "fr_FR.UTF-8";
        enregistrer_commandes_fichiers(t.app->commandes());
    }

    // Puts an open selection into the capture state. Its provenance and fenetre_prise name
    // different windows, so the stored row shows which one is recorded. dernier_trace is the trace
    // number a call must give to be accepted.
    void ouvrir_selection(ImageRgba image, uint32_t trace) {
        SelectionEnCours s;
        s.provenance = {"DP-1", "Terminal", "xterm", 1.25};
        s.fenetre_prise = ProvenanceCapture{"DP-1", "Compte rendu — LibreOffice", "soffice", 1.25};
        s.x = -1920;
        s.y = 0;
        s.largeur = 1920;
        s.hauteur = 1080;
        s.image = std::make_shared<const ImageRgba>(std::move(image));
        s.rectangle = RectanglePris{-1800, 40, 120, 40, s.image->largeur, s.image->hauteur};
        s.dernier_trace = trace;
        **etat.selection.verrouiller() = std::move(s);
    }

    bool selection_ouverte() { return etat.selection.verrouiller().value()->has_value(); }

    // Collects the string payloads of every emitted event with this name, in emission order.
    std::vector<std::string> charges(const char* nom) {
        std::vector<std::string> v;
        for (const auto& e : t.evenements.emis())
            if (e.nom == nom) v.push_back(e.charge.get<std::string>());
        return v;
    }

    // Reads texte as optional, so the tests can tell a NULL text from an empty one.
    std::vector<std::tuple<std::optional<std::string>, std::string, std::string>> lignes() {
        auto g = t.app->etat<AppState>().base.verrouiller();
        auto q = (*g)->preparer("SELECT texte, fenetre, application FROM captures ORDER BY id");
        std::vector<std::tuple<std::optional<std::string>, std::string, std::string>> v;
        while (*q->pas()) v.emplace_back(q->texte_ou_nul(0), q->texte(1), q->texte(2));
        return v;
    }
};

}  // namespace

// A closed selection, or a trace older than the latest, is refused. The selection stays open, and
// nothing is stored or emitted.
TEST_F(TexteZone, UnTraceAncienOuUneSelectionFermeeSontRefusesSansRienFermer) {
    EXPECT_EQ(t.appeler("captures_selection_texte", {{"trace", 1}}).error(), "La sélection est fermée.");
    ouvrir_selection(test::image_unie(60, 40, 255, 255, 255), 3);
    EXPECT_EQ(t.appeler("captures_selection_texte", {{"trace", 2}}).error(), "Un tracé plus récent a été pris.");
    EXPECT_TRUE(selection_ouverte());
    EXPECT_TRUE(lignes().empty());
    EXPECT_TRUE(t.evenements.emis().empty());
}

TEST_F(TexteZone, LeTexteLuEstStockeCopieEtAnnonce) {
    // The blank middle line is dropped from the stored and copied text, so the message counts 2
    // lines.
    ouvrir_selection(test::image_de_texte("Réunion à l'école\n\nOrdre du jour", 30, 20), 3);
    auto r = t.appeler("captures_selection_texte", {{"trace", 3}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_FALSE(selection_ouverte());
    const std::string texte = "Réunion à l'école\nOrdre du jour";
    ASSERT_EQ(lignes().size(), 1u);
    // The window and application come from fenetre_prise, not from the selection's provenance.
    EXPECT_EQ(lignes()[0], std::make_tuple(std::optional<std::string>(texte), std::string("Compte rendu — LibreOffice"),
                                           std::string("soffice")));
    EXPECT_EQ(t.presse_papiers.contenu().texte, texte);
    EXPECT_EQ(charges("captures://info"), std::vector<std::string>{"Texte copié (2 lignes)"});
    EXPECT_EQ(t.evenements.compter("captures://changee"), 1u);
    // The zone is saved as a setting. Its position and size match the selection's x, y, width and
    // height, and the screen is "DP-1".
    auto zone = lire_json_strict(*lire_reglage(**t.app->etat<AppState>().base.verrouiller(), "captures_derniere_zone"));
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->at("position"), Json::array({-1920, 0}));
    EXPECT_EQ(zone->at("x"), 120);
    EXPECT_EQ(zone->at("taille"), Json::array({1920, 1080}));
    EXPECT_EQ(zone->at("ecran"), "DP-1");
}

TEST_F(TexteZone, SansTexteOuSansLectureLaZoneEstGardeeSansRienCopier) {
    // A blank white zone is still stored, with empty text, and the user is told no text was found.
    ouvrir_selection(test::image_unie(200, 60, 255, 255, 255), 1);
    ASSERT_TRUE(t.appeler("captures_selection_texte", {{"trace", 1}}));
    EXPECT_EQ(charges("captures://info"), std::vector<std::string>{"Aucun texte reconnu"});

    // Too wide for the recogniser: stored with the empty text all the same.
    ouvrir_selection(test::image_unie(32768, 1, 255, 255, 255), 2);
    ASSERT_TRUE(t.appeler("captures_selection_texte", {{"trace", 2}}));
    EXPECT_EQ(charges("captures://erreur"),
              std::vector<std::string>{"Zone enregistrée, mais texte non lu : Image trop grande pour la lecture du "
                                       "texte (32768 x 1, 32767 px au plus par côté)."});
    ASSERT_EQ(lignes().size(), 2u);
    // Both rows hold "" rather than NULL, so an unread zone does not look like a reading still in
    // progress.
    EXPECT_EQ(std::get<0>(lignes()[0]), "");
    EXPECT_EQ(std::get<0>(lignes()[1]), "");
    EXPECT_EQ(t.presse_papiers.copies(), 0);
    EXPECT_EQ(t.evenements.compter("captures://changee"), 2u);
}

// A clipboard refusal becomes an error event, but the text that was read is still stored.
TEST_F(TexteZone, UneCopieRefuseeEstSignalee) {
    t.presse_papiers.refus = "occupé";
    ouvrir_selection(test::image_de_texte("Bonjour", 30, 20), 1);
    ASSERT_TRUE(t.appeler("captures_selection_texte", {{"trace", 1}}));
    EXPECT_EQ(charges("captures://erreur"),
              std::vector<std::string>{"Texte lu, mais pas copié : Copie dans le presse-papiers impossible : occupé"});
    EXPECT_EQ(std::get<0>(lignes().at(0)), "Bonjour");
}
