/*
 * Tests the capture record's path rules, its JSON form for an image row and a video row, and how
 * reading a row treats stored values. A temporary database with the schema takes rows written as
 * raw SQL values, so a test can store what the code itself would never write. Unreadable optional
 * JSON columns read as absent, while an unusable value in any of the other columns tried here
 * makes the whole read fail, naming the column.
 */
#include "captures/capture.hpp"

#include <gtest/gtest.h>

#include "application/schema.hpp"
#include "contexte/reglages.hpp"
#include "outils/dossier_temp.hpp"

using namespace pixomare;

namespace {

struct BaseDeTest {
    test::DossierTemp dossier;
    // Dereferences the open result directly: the fixture takes for granted that opening succeeds.
    BaseOuverte o = *ouvrir_base(dossier.chemin());
    BaseDeTest() {
        if (!poser_schema(o.base)) throw std::runtime_error("schéma");
    }
    // The 16 listed columns take `valeurs` spliced in verbatim, so a case can store malformed
    // text, blobs or NULL; an SQL error throws, and the new row id is returned.
    int64_t inserer(const std::string& valeurs) {
        auto r = o.base.executer(
            "INSERT INTO captures (cree_le, modifie_le, fichier, largeur, hauteur, ecran, echelle, fenetre, "
            "application, "
            "note, formes, recadrage, texte, fond, duree_ms, orientation) VALUES (" +
            valeurs + ")");
        if (!r) throw std::runtime_error(r.error());
        return o.base.dernier_id();
    }
};

}  // namespace

TEST(Capture, Chemins) {
    EXPECT_EQ(chemin_capture("/c/Captures", "2026-12/20261214-201530-123.png").native(),
              "/c/Captures/2026-12/20261214-201530-123.png");
    // A trailing slash on the folder gives no doubled separator.
    EXPECT_EQ(chemin_capture("/c/Captures/", "2026-12/a.png").native(), "/c/Captures/2026-12/a.png");
    // An absolute stored path is returned as is, ignoring the folder.
    EXPECT_EQ(chemin_capture("/c/Captures", "/v/Pixomare/b.mp4").native(), "/v/Pixomare/b.mp4");

    const std::filesystem::path source = "/c/2026-12/20261214-201530-123.png";
    // The derived name replaces the extension with the suffix, keeping the folder and the base
    // name.
    EXPECT_EQ(chemin_derive(source, "rendu.png").native(), "/c/2026-12/20261214-201530-123.rendu.png");
    EXPECT_EQ(chemin_derive("/v/20261214-201530-123.mp4", "vignette.png").native(),
              "/v/20261214-201530-123.vignette.png");
    // Only the last component's extension is replaced.
    EXPECT_EQ(chemin_derive("/c.d/sans", "rendu.png").native(), "/c.d/sans.rendu.png");
    // A byte that is not valid UTF-8 comes out as the three-byte replacement sequence instead of
    // failing.
    EXPECT_EQ(texte_chemin("/c/\xFF.png"), "/c/\xEF\xBF\xBD.png");
}

TEST(Capture, JsonExactImageEtVideo) {
    BaseDeTest b;
    // Image row: every optional column filled, duree_ms NULL and orientation 5.
    const auto image = b.inserer(
        "'2026-12-14T20:15:30', '2026-12-14T20:16:00.250', '2026-12/20261214-201530-123.png', 300, 200, 'HDMI-1', "
        "1.25, "
        "'Titre « é »', 'firefox', 'une\nnote', '[{\"type\":\"etape\",\"x\":1.5,\"y\":2,\"numero\":3}]', "
        "'{\"x\":1,\"y\":2,\"largeur\":3,\"hauteur\":4}', 'lu', "
        "'{\"couleurs\":[\"#AABBCC\",\"#000000\"],\"marge\":5,\"arrondi\":2,\"ombre\":true}', NULL, 5");
    // Video row: absolute file path outside the folder, empty texts, NULL crop and background, a
    // duration and orientation 0.
    const auto video = b.inserer(
        "'2026-12-14T20:15:30', '2026-12-14T20:15:30', '/v/Pixomare/20261214-201530-123.mp4', 1920, 1080, '', 2, "
        "'', '', '', '[]', NULL, '', NULL, 61000, 0");

    auto ci = lire_capture_par_id(b.o.base, "/c/Captures", image);
    ASSERT_TRUE(ci) << ci.error();
    std::string texte;
    ecrire_capture_json(*ci, texte);
    // The shape's keys come out sorted (numero before type), so formes is re-serialised rather
    // than copied; rendu and vignette are derived from the original's path.
    EXPECT_EQ(
        texte,
        R"({"id":1,"creeLe":"2026-12-14T20:15:30","modifieLe":"2026-12-14T20:16:00.250",)"
        R"("origine":"/c/Captures/2026-12/20261214-201530-123.png","rendu":"/c/Captures/2026-12/20261214-201530-123.rendu.png",)"
        R"("vignette":"/c/Captures/2026-12/20261214-201530-123.vignette.png","largeur":300,"hauteur":200,"ecran":"HDMI-1",)"
        R"("echelle":1.25,"fenetre":"Titre « é »","application":"firefox","note":"une\nnote",)"
        R"("formes":[{"numero":3,"type":"etape","x":1.5,"y":2}],"recadrage":{"x":1,"y":2,"largeur":3,"hauteur":4},)"
        R"("texte":"lu","fond":{"couleurs":["#AABBCC","#000000"],"marge":5,"arrondi":2,"ombre":true},"dureeMs":null,"orientation":5})");

    auto cv = lire_capture_par_id(b.o.base, "/c/Captures", video);
    ASSERT_TRUE(cv) << cv.error();
    // Both writers give the same layout; a scale of 2 prints as 2.0 and NULL columns as null.
    EXPECT_EQ(
        capture_json(*cv).dump(),
        R"({"id":2,"creeLe":"2026-12-14T20:15:30","modifieLe":"2026-12-14T20:15:30",)"
        R"("origine":"/v/Pixomare/20261214-201530-123.mp4","rendu":"/v/Pixomare/20261214-201530-123.rendu.png",)"
        R"("vignette":"/v/Pixomare/20261214-201530-123.vignette.png","largeur":1920,"hauteur":1080,"ecran":"",)"
        R"("echelle":2.0,"fenetre":"","application":"","note":"","formes":[],"recadrage":null,"texte":"","fond":null,)"
        R"("dureeMs":61000,"orientation":0})");
}

TEST(Capture, ValeursStockeesIlliblesDeviennentAbsentes) {
    // formes, recadrage, fond, orientation as stored → what the record holds.
    struct Cas {
        const char* formes;
        // Each case's stored formes, recadrage, fond and orientation, then what the read record
        // must hold.
        const char* recadrage;
        const char* fond;
        const char* orientation;
        const char* json_formes;
        bool a_recadrage;
        bool a_fond;
        int orientation_lue;
    } cas[] = {
        {"''", "''", "NULL", "9", "[]", false, false, 0},
        {"'pas du json'", "NULL", "'{}'", "-1", "[]", false, false, 0},
        {"'[1'", "'[1,2,3]'", "'[[\"#000000\",\"#ffffff\"],1,2,false]'", "'trois'", "[]", false, true, 0},
        {"'[]'", "'{\"x\":1,\"y\":2,\"largeur\":3,\"hauteur\":4,\"z\":9}'",
         "'{\"couleurs\":[\"#000000\",\"#ffffff\"],\"marge\":1,\"arrondi\":2,\"ombre\":false,\"z\":1}'", "7", "[]",
         true, false, 7},
        {"'[]'", "'[1,2,3,4]'", "'{\"couleurs\":[\"#000000\"],\"marge\":1,\"arrondi\":2,\"ombre\":false}'", "2.5", "[]",
         true, false, 0},
        {"'[]'", "'{\"x\":1.0,\"y\":2,\"largeur\":3,\"hauteur\":4}'",
         "'{\"couleurs\":[\"a\",\"b\"],\"marge\":-1,\"arrondi\":2,\"ombre\":false}'", "6", "[]", false, false, 6},
        {"'[]'", "'{\"x\":1,\"y\":2,\"largeur\":3,\"hauteur\":4} x'",
         "'{\"couleurs\":[\"a\",\"b\"],\"marge\":1,\"arrondi\":2,\"ombre\":1}'", "1", "[]", false, false, 1},
        {"'[]'", "'{\"x\":1,\"x\":1,\"y\":2,\"largeur\":3,\"hauteur\":4}'", "NULL", "0", "[]", false, false, 0},
        {"'[]'", "'{\"x\":4294967296,\"y\":2,\"largeur\":3,\"hauteur\":4}'", "NULL", "0", "[]", false, false, 0},
    };
    BaseDeTest b;
    for (const auto& c : cas) {
        // texte is always NULL here, so every case also checks an absent text.
        const auto id = b.inserer(std::string("'a', 'b', 'f.png', 1, 1, '', 1, '', '', '', ") + c.formes + ", " +
                                  c.recadrage + ", NULL, " + c.fond + ", NULL, " + c.orientation);
        auto capture = lire_capture_par_id(b.o.base, "/c", id);
        ASSERT_TRUE(capture) << capture.error();
        // Unparsable or empty formes always read as an empty array.
        EXPECT_EQ(capture->formes.dump(), c.json_formes) << c.formes;
        // recadrage is kept for an object with extra keys or a four-number array, dropped for a
        // float 1.0, a value of 2^32, a duplicate key or text after the JSON.
        EXPECT_EQ(capture->recadrage.has_value(), c.a_recadrage) << c.recadrage;
        // fond is kept only in the four-item array form here; an extra key, one colour, a negative
        // margin or ombre as 1 drops it.
        EXPECT_EQ(capture->fond.has_value(), c.a_fond) << c.fond;
        // 0, 1, 6 and 7 are kept; 9, −1, 2.5 and text read as 0.
        EXPECT_EQ(capture->orientation, c.orientation_lue) << c.orientation;
        EXPECT_FALSE(capture->texte.has_value());
    }
}

TEST(Capture, LigneIllisibleOuAbsente) {
    BaseDeTest b;
    // A missing id is an error carrying the id, not an empty record.
    EXPECT_EQ(lire_capture_par_id(b.o.base, "/c", 42).error(), "Capture 42 introuvable.");
    const auto id = b.inserer("'a', 'b', 'f.png', 1, 1, '', 1, '', '', '', '[]', NULL, NULL, NULL, NULL, 0");
    const std::pair<const char*, const char*> defauts[] = {
        {"UPDATE captures SET largeur = 4294967296", "largeur"},
        {"UPDATE captures SET echelle = 'x'", "echelle"},
        {"UPDATE captures SET texte = X'03'", "texte"},
        {"UPDATE captures SET duree_ms = 'longue'", "duree_ms"},
        {"UPDATE captures SET recadrage = X'05'", "recadrage"},
        {"UPDATE captures SET note = X'05'", "note"},
    };
    for (const auto& [sql, colonne] : defauts) {
        // Every column is put back to a valid value first, so each case breaks exactly one.
        ASSERT_TRUE(
            b.o.base.executer("UPDATE captures SET largeur = 1, echelle = 1, texte = NULL, duree_ms = NULL, recadrage "
                              "= NULL, note = ''"));
        ASSERT_TRUE(b.o.base.executer(sql));
        auto r = lire_capture_par_id(b.o.base, "/c", id);
        // Unlike bad JSON text in recadrage, these values fail the whole read, and the message
        // must name the column.
        ASSERT_FALSE(r) << sql;
        EXPECT_TRUE(r.error().starts_with("Lecture de la capture " + std::to_string(id) + " impossible : "))
            << r.error();
        EXPECT_NE(r.error().find(colonne), std::string::npos) << r.error();
    }
}
