/*
 * Tests the capture search and the title and note edits. The Recherche fixture gives a test
 * application a Captures folder and every command. Its inserer writes rows straight through
 * inserer_capture, ids runs captures_lister and keeps the returned ids, and colonne reads one text
 * value by SQL. The tests check how search words are turned into quoted FTS5 prefix phrases, and
 * run a table of queries over text, dates, accents and FTS5 syntax. They check that renaming and
 * noting keep captures and captures_fts in step and that stale text writes lose. They also check
 * that the directly written JSON list matches the serialised JSON tree.
 */
#include "captures/recherche.hpp"

#include <gtest/gtest.h>

#include <ctime>

#include "application/commandes/enregistrement.hpp"
#include "captures/lignes_capture.hpp"
#include "captures/liste_json.hpp"
#include "faux/application_test.hpp"

using namespace pixomare;

namespace {

// The time is set to noon and tm_isdst to -1 so mktime chooses the daylight-saving offset. A
// one-hour shift then cannot move the date.
Horloge::time_point le(int a, int m, int j) {
    std::tm tm{};
    tm.tm_year = a - 1900, tm.tm_mon = m - 1, tm.tm_mday = j, tm.tm_hour = 12, tm.tm_isdst = -1;
    return Horloge::from_time_t(std::mktime(&tm));
}

struct Recherche : ::testing::Test {
    test::ApplicationDeTest t;

    Recherche() {
        t.avec_captures(t.dossier / "Captures");
        enregistrer_toutes_les_commandes(t.app->commandes());
    }

    // The row is written under the database lock. Its file is "x/<n>.png" with n counting up from
    // 1, its size is 10 x 10 and it has no shapes ("[]"). The returned id is dereferenced without
    // a check.
    int64_t inserer(Horloge::time_point quand, const std::string& fenetre, const std::string& application,
                    std::optional<std::string> texte = std::nullopt) {
        auto g = t.app->etat<AppState>().base.verrouiller();
        NouvelleLigne l{
            quand,       "x/" + std::to_string(++n) + ".png", 10, 10, {"", fenetre, application, 1.0}, "[]", texte,
            std::nullopt};
        return *inserer_capture(**g, l);
    }

    // The ids answered by captures_lister for that argument value.
    std::vector<int64_t> ids(const Json& arguments) {
        auto r = t.appeler("captures_lister", arguments);
        // A failed call gives {-1}, which never equals an expected list, not even an empty one.
        if (!r) return {-1};
        std::vector<int64_t> v;
        for (const auto& c : test::json_de(r)) v.push_back(c["id"].get<int64_t>());
        return v;
    }
    std::vector<int64_t> cherche(const std::string& texte) { return ids({{"recherche", texte}}); }

    // The id is bound to ?1. A query with no row gives "<aucune ligne>", so a missing row is told
    // apart from an empty text.
    std::string colonne(const char* sql, int64_t id) {
        auto g = t.app->etat<AppState>().base.verrouiller();
        auto q = (*g)->preparer(sql);
        q->lier(1, id);
        if (!*q->pas()) return "<aucune ligne>";
        return q->texte(0);
    }

    // Counts inserts so that each row gets its own file name. The first inserted row is x/1.png.
    int n = 0;
};

}  // namespace

// A word is wrapped in double quotes with its inner quotes doubled, then * is added. So a"b
// becomes "a""b"*. texte_recherche splits on tabs, no-break spaces, ideographic spaces and
// newlines. Input made only of such spaces gives an empty string.
TEST(TermeRecherche, MotsCitesEtPrefixes) {
    EXPECT_EQ(terme_recherche("facture"), "\"facture\"*");
    EXPECT_EQ(terme_recherche("a\"b"), "\"a\"\"b\"*");
    EXPECT_EQ(texte_recherche(" facture\tmars\u00A0x\u3000y\n\n"), "\"facture\"* \"mars\"* \"x\"* \"y\"*");
    EXPECT_EQ(texte_recherche(" \t\u2028"), "");
}

// The rows get ids 1 (mars) to 4 (mars2). tout lists them by id descending, 4, 3, 2, 1, not by
// date.
TEST_F(Recherche, TableDesRecherches) {
    const auto mars = inserer(le(2025, 3, 7), "Facture EDF", "evince");
    const auto juillet = inserer(le(2024, 7, 3), "Été à la plage", "eog");
    const auto aout =
        inserer(le(2023, 8, 15), "Rapport (final) \"v2\"", "libreoffice", "ordinateur: NOT prêt *étoile*");
    const auto mars2 = inserer(le(2026, 3, 7), "Notes de réunion", "gedit");
    const std::vector<int64_t> tout = {mars2, aout, juillet, mars};

    struct Cas {
        Json arguments;
        std::vector<int64_t> attendus;
    } cas[] = {
        {Json::object(), tout},
        {{{"recherche", nullptr}}, tout},
        {{{"recherche", ""}}, tout},
        {{{"recherche", " \t\n\u00A0"}}, tout},
        // Prefix, case and accents.
        {{{"recherche", "fact"}}, {mars}},
        {{{"recherche", "ETE"}}, {juillet}},
        {{{"recherche", "aout"}}, {aout}},
        {{{"recherche", "REUNION"}}, {mars2}},
        // Date words.
        {{{"recherche", "2025-03"}}, {mars}},
        {{{"recherche", "07/03"}}, {mars2, juillet, mars}},  // 7 March of any year, and 3 July
        {{{"recherche", "mars"}}, {mars2, mars}},
        {{{"recherche", "2024"}}, {juillet}},
        // Two words narrow; in any columns.
        {{{"recherche", "facture mars"}}, {mars}},
        {{{"recherche", "facture 2026"}}, {}},
        {{{"recherche", "rapport\tordi"}}, {aout}},
        {{{"recherche", "evince\u3000mars"}}, {mars}},
        // What FTS5 would read as syntax is searched as text.
        {{{"recherche", "OR"}}, {aout}},
        {{{"recherche", "NOT"}}, {mars2, aout}},
        {{{"recherche", "NEAR"}}, {}},
        {{{"recherche", "\"v2\""}}, {aout}},
        {{{"recherche", "(final)"}}, {aout}},
        {{{"recherche", "ordinateur:"}}, {aout}},
        {{{"recherche", "fenetre:facture"}}, {}},
        {{{"recherche", "*étoile*"}}, {aout}},
        {{{"recherche", "rapport AND ete"}}, {}},
        {{{"recherche", "a\"b"}}, {}},
        {{{"recherche", "\""}}, {}},
        // Punctuation alone finds nothing and narrows nothing.
        {{{"recherche", "("}}, {}},
        {{{"recherche", "( - facture"}}, {mars}},
        {{{"recherche", "') OR 1=1 --"}}, {}},
    };
    // The arguments are printed on a mismatch, so a failing row of the table can be identified.
    for (const auto& c : cas) EXPECT_EQ(ids(c.arguments), c.attendus) << c.arguments.dump();
}

// origine is the absolute path under the Captures folder. id is the first key. The single listed
// file is the one entry in the asset allow-list. A number where text is expected is refused with
// an error that names recherche.
TEST_F(Recherche, ListeCommeLesPagesLaRecoivent) {
    const auto id = inserer(le(2025, 3, 7), "Titre", "app");
    auto r = t.appeler("captures_lister");
    ASSERT_TRUE(r) << r.error();
    const auto liste = test::json_de(r);
    ASSERT_EQ(liste.size(), 1u);
    EXPECT_EQ(liste[0]["id"], id);
    EXPECT_EQ(liste[0]["origine"], (t.dossier / "Captures" / "x" / "1.png").string());
    EXPECT_EQ(liste[0].begin().key(), "id");
    EXPECT_EQ(t.asset.autorises().size(), 1u);
    EXPECT_EQ(t.appeler("captures_lister", {{"recherche", 3}}).error().find("recherche") != std::string::npos, true);
}

// Renaming trims leading and trailing whitespace, including no-break spaces, but keeps the inner
// one. A blank title is stored as "". Notes are stored untrimmed. Both edits update captures_fts,
// leave modifie_le as it was and emit no event.
TEST_F(Recherche, TitreEtNote) {
    const auto id = inserer(le(2025, 3, 7), "Ancien", "app");
    const std::string modifie_le = colonne("SELECT modifie_le FROM captures WHERE id = ?1", id);

    ASSERT_TRUE(t.appeler("captures_renommer", {{"id", id}, {"titre", "  Rapport\u00A0annuel \n"}}));
    EXPECT_EQ(colonne("SELECT fenetre FROM captures WHERE id = ?1", id), "Rapport\u00A0annuel");
    EXPECT_EQ(colonne("SELECT fenetre FROM captures_fts WHERE rowid = ?1", id), "Rapport\u00A0annuel");
    EXPECT_EQ(cherche("annuel"), std::vector<int64_t>{id});
    EXPECT_TRUE(cherche("ancien").empty());

    ASSERT_TRUE(t.appeler("captures_renommer", {{"id", id}, {"titre", " \t "}}));
    EXPECT_EQ(colonne("SELECT fenetre FROM captures WHERE id = ?1", id), "");

    const std::string note = "  à revoir\nlundi  ";
    ASSERT_TRUE(t.appeler("captures_noter", {{"id", id}, {"note", note}}));
    EXPECT_EQ(colonne("SELECT note FROM captures WHERE id = ?1", id), note);
    EXPECT_EQ(colonne("SELECT note FROM captures_fts WHERE rowid = ?1", id), note);
    EXPECT_EQ(cherche("revoir lundi"), std::vector<int64_t>{id});

    EXPECT_EQ(colonne("SELECT modifie_le FROM captures WHERE id = ?1", id), modifie_le);
    EXPECT_EQ(t.evenements.emis().size(), 0u);
}

// Unknown ids 999 and -5 give "introuvable" errors and change neither table. captures_fts still
// holds only the inserted row. A fractional id is refused with a message that names id.
TEST_F(Recherche, IdentifiantInconnuNeChangeRien) {
    const auto id = inserer(le(2025, 3, 7), "Titre", "app");
    EXPECT_EQ(t.appeler("captures_renommer", {{"id", 999}, {"titre", "x"}}).error(), "Capture 999 introuvable.");
    EXPECT_EQ(t.appeler("captures_noter", {{"id", -5}, {"note", "x"}}).error(), "Capture -5 introuvable.");
    EXPECT_EQ(colonne("SELECT fenetre || note FROM captures WHERE id = ?1", id), "Titre");
    EXPECT_EQ(colonne("SELECT count(*) FROM captures_fts WHERE rowid <> ?1", id), "0");
    EXPECT_EQ(colonne("SELECT fenetre || note FROM captures_fts WHERE rowid = ?1", id), "Titre");
    EXPECT_EQ(t.appeler("captures_renommer", {{"id", 1.5}, {"titre", "x"}}).error().find("id") != std::string::npos,
              true);
}

// With captures_fts dropped, the failed indexing also undoes the title change in captures. A
// search then fails at reading, because it needs that table.
TEST_F(Recherche, EchecDeLIndexAnnuleLeTitre) {
    const auto id = inserer(le(2025, 3, 7), "Titre", "app");
    {
        auto g = t.app->etat<AppState>().base.verrouiller();
        ASSERT_TRUE((*g)->executer("DROP TABLE captures_fts"));
    }
    auto r = t.appeler("captures_renommer", {{"id", id}, {"titre", "Nouveau"}});
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Indexation du titre impossible : ")) << r.error();
    EXPECT_EQ(colonne("SELECT fenetre FROM captures WHERE id = ?1", id), "Titre");
    EXPECT_TRUE(
        t.appeler("captures_lister", {{"recherche", "x"}}).error().starts_with("Lecture des captures impossible : "));
}

// The commands have already written the newer values. textes.ecrire is then called with version 1
// for the keys "<id>/note" and "<id>/titre". It reports success, but the stored note and title
// stay the newer ones.
TEST_F(Recherche, UneNoteOuUnTitreEnvoyeAvantNeGagneJamais) {
    // The page sends a typed note, then the newer text when its sheet
    // closes; the older call's job finishes last.
    const auto id = inserer(le(2025, 3, 7), "Titre", "app");
    ASSERT_TRUE(t.appeler("captures_noter", {{"id", id}, {"note", "brouillon"}}));  // sent first
    ASSERT_TRUE(t.appeler("captures_noter", {{"id", id}, {"note", "texte final"}}));
    ASSERT_TRUE(t.appeler("captures_renommer", {{"id", id}, {"titre", "Titre final"}}));
    auto& textes = t.app->etat<EtatCaptures>().textes;
    const auto cle = [&](const char* champ) { return std::to_string(id) + "/" + champ; };
    ASSERT_TRUE(textes.ecrire(cle("note"), 1, "brouillon",
                              [&](const std::string& v) { return ecrire_note_capture(*t.app, id, v); }));
    ASSERT_TRUE(textes.ecrire(cle("titre"), 1, "Titre ancien",
                              [&](const std::string& v) { return ecrire_titre_capture(*t.app, id, v); }));
    EXPECT_EQ(colonne("SELECT note FROM captures WHERE id = ?1", id), "texte final");
    EXPECT_EQ(colonne("SELECT note FROM captures_fts WHERE rowid = ?1", id), "texte final");
    EXPECT_EQ(colonne("SELECT fenetre FROM captures WHERE id = ?1", id), "Titre final");
}

// Raw inserts put edge values into every column. The same list is then written twice: through
// ecrire_captures_json and ecrire_json, and directly by lister_captures_json. The two texts must
// match byte for byte.
TEST_F(Recherche, ReponseIdentiqueALArbreJson) {
    // Rows that stress the writing: escapes, control characters, invalid
    // UTF-8, every kind of scale, crops, backgrounds, shapes, videos.
    const char* const lignes[] = {
        "'2026-12-14T20:15:30', '2026-12-14T20:16:00.250', '2026-12/a.png', 300, 200, 'HDMI-1', 1.25, 'Titre « é » "
        "\"cité\" \\ /', "
        "'firefox', 'une\nnote\ttab\rcr' || char(1) || char(31) || char(127) || char(8) || char(12), "
        "'[{\"type\":\"etape\",\"x\":1.5,\"y\":2,\"numero\":3,\"texte\":\"é\\u0001\"}]', "
        "'{\"x\":1,\"y\":2,\"largeur\":3,\"hauteur\":4}', "
        "'lu', '{\"couleurs\":[\"#AABBCC\",\"#000000\"],\"marge\":5,\"arrondi\":2,\"ombre\":true}', NULL, 5",
        "'a', 'b', '/v/Pixomare/video.mp4', 1920, 1080, '', 2, '', '', '', '[]', NULL, '', NULL, 61000, 0",
        "'a', 'b', 'x/' || cast(x'ff' as text) || '.png', 1, 1, cast(x'c328' as text), 0.1, cast(x'eda080' as text), "
        "cast(x'f4908080' as text), cast(x'c0af' as text), 'pas du json', '[1,2,3,4]', cast(x'e282' as text), "
        "'[[\"#000000\",\"#ffffff\"],1,2,false]', NULL, 7",
        "'a', 'b', 'c.png', 1, 1, '', 1e-7, '', '', '', '[]', NULL, NULL, NULL, -5, 0",
        "'a', 'b', 'd.png', 4294967295, 0, '', 123456789012345678, '', '', '', '[]', NULL, NULL, NULL, NULL, 0",
        "'a', 'b', 'e.png', 1, 1, '', -0.0, '', '', '', '[{\"b\":1e300,\"a\":[true,null,-0.5]}]', NULL, NULL, NULL, "
        "NULL, 0",
        "'a', 'b', 'f.png', 1, 1, '', 1e15, '', '', '', '[]', NULL, NULL, NULL, NULL, 0",
        "'a', 'b', 'g.png', 1, 1, '', 99999999999999.0, '', '', '', '[]', NULL, NULL, NULL, NULL, 0",
        "'a', 'b', 'h.png', 1, 1, '', 1.5e300, '', '', '', '[]', NULL, NULL, NULL, NULL, 0",
        "'a', 'b', 'i.png', 1, 1, '', 9e999, '', '', '', '[]', NULL, NULL, NULL, NULL, 0",
        "'a', 'b', 'j.png', 1, 1, '', -3, '', '', '', '[]', NULL, NULL, NULL, NULL, 0",
    };
    {
        auto g = t.app->etat<AppState>().base.verrouiller();
        for (const char* valeurs : lignes) {
            auto r = (*g)->executer(
                std::string(
                    "INSERT INTO captures (cree_le, modifie_le, fichier, largeur, hauteur, ecran, echelle, fenetre, "
                    "application, note, formes, recadrage, texte, fond, duree_ms, orientation) VALUES (") +
                valeurs + ")");
            ASSERT_TRUE(r) << r.error() << " : " << valeurs;
        }
    }
    // Fifty rows with months cycling 1 to 12 and days 1 to 28. They all have a "fenêtre k" window,
    // so "fenêtre" matches all of them and "rien" matches none.
    for (int k = 0; k < 50; ++k)
        inserer(le(2025, 1 + k % 12, 1 + k % 28), "fenêtre " + std::to_string(k), "app", "texte lu");

    for (const std::optional<std::string>& recherche :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("fenêtre"),
          std::optional<std::string>("rien")}) {
        const auto captures = lister_captures(*t.app, recherche);
        ASSERT_TRUE(captures) << captures.error();
        const std::string avant = ecrire_json(ecrire_captures_json(*captures));
        // texte starts as "x", so comparing against "x" + avant also proves the writer appends
        // rather than replaces.
        std::string texte = "x";
        const auto ecrite = lister_captures_json(*t.app, recherche, texte);
        ASSERT_TRUE(ecrite) << ecrite.error();
        EXPECT_EQ(texte, "x" + avant) << recherche.value_or("(aucune)");
        // And through the command, which hands the text on as written.
        auto r = t.appeler("captures_lister", recherche ? Json{{"recherche", *recherche}} : Json::object());
        ASSERT_TRUE(r) << r.error();
        ASSERT_TRUE(std::holds_alternative<JsonEcrit>(*r));
        EXPECT_EQ(std::get<JsonEcrit>(*r).valeur(), avant);
    }
}
