/*
 * Compares the output of the captures_lister command with a reference file kept in the source
 * tree, byte for byte. The library is filled with hand-written edge-case rows and forty generated,
 * indexed rows. Each search from RECHERCHES is run, and the answers are joined with newlines. The
 * temporary captures path is replaced with a placeholder before comparing. On a mismatch the
 * output is written to the working directory so it can be inspected.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "application/commandes/enregistrement.hpp"
#include "captures/recherche.hpp"
#include "faux/application_test.hpp"

using namespace pixomare;
namespace fs = std::filesystem;

namespace {

// The library every answer below is read from: rows that stress the
// writing (escapes, control characters, invalid UTF-8, scales, crops,
// backgrounds, shapes, videos, odd file names) and plain indexed ones.
const char* const LIGNES[] = {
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
    "'a', 'b', 'e.png', 1, 1, '', -0.0, '', '', '', '[{\"b\":1e300,\"a\":[true,null,-0.5]}]', NULL, NULL, NULL, NULL, "
    "0",
    "'a', 'b', 'f.png', 1, 1, '', 1e15, '', '', '', '[]', NULL, NULL, NULL, NULL, 0",
    "'a', 'b', 'g.png', 1, 1, '', 99999999999999.0, '', '', '', '[]', NULL, NULL, NULL, NULL, 0",
    "'a', 'b', 'h.png', 1, 1, '', 1.5e300, '', '', '', '[]', NULL, NULL, NULL, NULL, 0",
    "'a', 'b', 'i.png', 1, 1, '', 9e999, '', '', '', '[]', NULL, NULL, NULL, NULL, 0",
    "'a', 'b', 'j.png', 1, 1, '', -3, '', '', '', '[]', NULL, NULL, NULL, NULL, 0",
    "'a', 'b', '.cachee', 1, 1, '', 1, '', '', '', ' [ ] ', '[0,0,1,1]', NULL, '[\"#000000\",1,2,false]', NULL, 8",
    "'a', 'b', 'd.ossier/sans', 1, 1, '', 1, '', '', '', '{}', '[0,0,1]', NULL, "
    "'{\"couleurs\":[\"#000000\",\"#ffffff\"],"
    "\"marge\":1,\"arrondi\":2,\"ombre\":false,\"x\":1}', NULL, 3",
    "'a', 'b', 'k.png', 1, 1, '', 1, '', '', '', '[]', '{\"x\":1,\"y\":2,\"largeur\":3}', NULL, NULL, 0, 0",
};

// The empty string stands for a call with no "recherche" member.
const char* const RECHERCHES[] = {"", "fenêtre", "texte lu", "fenêtre 1", "mars", "rien"};

// Reads the whole file in binary mode, so line endings are kept byte for byte.
std::string lire_fichier(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Resumes the search after the inserted text, so a replacement that contains the searched text is
// not replaced again.
std::string remplacer_tout(std::string texte, const std::string& de, const std::string& par) {
    for (size_t p = 0; (p = texte.find(de, p)) != std::string::npos; p += par.size()) texte.replace(p, de.size(), par);
    return texte;
}

}  // namespace

// captures_lister's answers for a fixed library, byte for byte as the
// tree-built listing wrote them: a faster writer must not change a byte.
TEST(ListeCaptures, ReponsesIdentiquesALaReference) {
    test::ApplicationDeTest t;
    t.avec_captures(t.dossier / "Captures");
    enregistrer_toutes_les_commandes(t.app->commandes());
    {
        auto g = t.app->etat<AppState>().base.verrouiller();
        // Each LIGNES entry supplies the sixteen values in the column order listed here.
        for (const char* valeurs : LIGNES) {
            auto r = (*g)->executer(
                std::string(
                    "INSERT INTO captures (cree_le, modifie_le, fichier, largeur, hauteur, ecran, echelle, fenetre, "
                    "application, note, formes, recadrage, texte, fond, duree_ms, orientation) VALUES (") +
                valeurs + ")");
            ASSERT_TRUE(r) << r.error() << " : " << valeurs;
        }
        // Row k gets month 1 + k % 12 and day 1 + k % 28. For example, k = 13 gives
        // "2025-02-14T10:00:00", the file "2025-02/13.png" and the window "fenêtre 13". Its text
        // is "texte lu" unless k is a multiple of 3, in which case it is NULL.
        for (int k = 0; k < 40; ++k) {
            char jour[40];
            std::snprintf(jour, sizeof jour, "2025-%02d-%02dT10:00:00", 1 + k % 12, 1 + k % 28);
            auto c = (*g)->preparer(
                "INSERT INTO captures (cree_le, modifie_le, fichier, largeur, hauteur, ecran, echelle, fenetre, "
                "application, note, "
                "formes, texte) VALUES (?1, ?1, ?2, 640, 480, 'eDP-1', 1.5, ?3, 'app', '', '[]', ?4)");
            const std::string fenetre = "fenêtre " + std::to_string(k);
            c->lier(1, jour)
                .lier(2, std::string(jour).substr(0, 7) + "/" + std::to_string(k) + ".png")
                .lier(3, fenetre);
            c->lier(4, k % 3 ? std::optional<std::string>("texte lu") : std::nullopt);
            ASSERT_TRUE(c->executer());
            const int64_t id = (*g)->dernier_id();
            // Resets the prepared insert; it is prepared anew on the next iteration.
            c->reinitialiser();
            const char* mois[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                  "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
            // The index row is written by hand, keyed by the new row's id. Its jour column holds
            // only the month name mois[k % 12], so a search for "mars" matches rows with k % 12 ==
            // 2.
            auto f = (*g)->preparer(
                "INSERT INTO captures_fts (rowid, note, fenetre, application, jour, texte) VALUES (?1, '', ?2, 'app', "
                "?3, ?4)");
            f->lier(1, id).lier(2, fenetre).lier(3, mois[k % 12]).lier(4, k % 3 ? "texte lu" : "");
            ASSERT_TRUE(f->executer());
        }
    }

    std::string obtenu;
    for (const char* recherche : RECHERCHES) {
        auto r = t.appeler("captures_lister", *recherche ? Json{{"recherche", recherche}} : Json::object());
        ASSERT_TRUE(r) << r.error();
        // The command must answer with already-written JSON text, which is what gets compared.
        ASSERT_TRUE(std::holds_alternative<JsonEcrit>(*r));
        obtenu += std::get<JsonEcrit>(*r).valeur();
        obtenu.push_back('\n');
    }
    // The captures folder is a fresh temporary one.
    obtenu = remplacer_tout(std::move(obtenu), (t.dossier / "Captures").string(), "@CAPTURES@");

    const fs::path reference = fs::path(PIXOMARE_SOURCES) / "tests/captures/donnees/liste_captures.json";
    const std::string attendu = lire_fichier(reference);
    // Written only on a mismatch, so the file can be checked by hand.
    if (obtenu != attendu) {
        std::ofstream("liste_captures.obtenu.json", std::ios::binary) << obtenu;
    }
    // An empty reference means the file is missing or unreadable. That is reported as its own
    // failure instead of as a mismatch.
    ASSERT_FALSE(attendu.empty()) << reference;
    EXPECT_TRUE(obtenu == attendu) << "answer written to liste_captures.obtenu.json";
}
