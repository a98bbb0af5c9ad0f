/*
 * Tests checking of scene names, reading and checking of scene JSON, writing it back, and fetching
 * a scene row from the local database. The `zone` and `scene` helpers splice raw text into JSON,
 * so malformed members can be passed on purpose. `analyser` captures standard error around
 * `analyser_donnees_scene`, so each case checks both the result and what was printed. The
 * table-driven cases separate read failures, which share one message and print one line, from
 * check failures, which return a specific message and print nothing.
 */
#include "video/scenes.hpp"

#include <gtest/gtest.h>

#include "contexte/app_state.hpp"
#include "faux/application_test.hpp"
#include "video/nom_scene.hpp"

using namespace pixomare;

namespace {

// Screen used as the default for zones. The cases below show that a zone is checked against this
// 1920x1080 size in the screen's own coordinates, whatever its position.
constexpr const char* ECRAN = R"({"nom":"DP-1","position":[-1920,0],"taille":[1920,1080]})";

// `z` is inserted unchecked, so callers can pass arrays of the wrong length or type.
std::string zone(const std::string& z, const std::string& ecran = ECRAN) {
    return R"({"genre":"zone","ecran":)" + ecran + R"(,"zone":)" + z + "}";
}
// The default `mise` of "{}" leaves every setting at its default value.
std::string scene(const std::string& cible, const std::string& mise = "{}") {
    return R"({"cible":)" + cible + R"(,"mise":)" + mise + "}";
}
// A 16x16 zone at the screen's corner that passes every check. The cases below reject 15 in either
// dimension with the same message as a zone that overflows the screen.
const std::string ZONE_SAINE = zone("[0,0,16,16]");

struct Lecture {
    Resultat<Donnees> resultat;
    std::string erreurs;
};

// Capture must start before parsing so that any line printed during it is caught.
// `GetCapturedStderr` ends the capture.
Lecture analyser(const std::string& texte) {
    testing::internal::CaptureStderr();
    auto r = analyser_donnees_scene(texte);
    return {std::move(r), testing::internal::GetCapturedStderr()};
}

}  // namespace

// Trimming also removes Unicode spaces. The 40-character limit counts code points, not bytes:
// forty 4-byte emoji (160 bytes) pass and a forty-first fails, and the same holds for forty 2-byte
// "é".
TEST(Scenes, NomDeScene) {
    std::string quarante_astraux, quarante_accents;
    for (int i = 0; i < 40; ++i) quarante_astraux += "😀", quarante_accents += "é";
    struct Cas {
        std::string nom;
        Resultat<std::string> attendu;
    } cas[] = {
        {"  Démo\t", std::string("Démo")},
        {"", Erreur("Donnez un nom à la scène.")},
        {" \t\n ", Erreur("Donnez un nom à la scène.")},
        {"\u3000\u00a0\u2028", Erreur("Donnez un nom à la scène.")},
        {"\u3000" + quarante_astraux + " ", quarante_astraux},
        {quarante_astraux + "😀", Erreur("40 caractères au plus pour le nom d'une scène.")},
        {" " + quarante_accents + " ", quarante_accents},
        {quarante_accents + "e", Erreur("40 caractères au plus pour le nom d'une scène.")},
    };
    for (const auto& c : cas) EXPECT_EQ(verifier_nom_scene(c.nom), c.attendu) << c.nom;
    // Checks only the shape: 19 characters with 'T' at index 10, the same shape as the `maj` value
    // inserted in LireUneScene.
    const auto maj = horodatage_maj();
    EXPECT_EQ(maj.size(), 19u) << maj;
    EXPECT_EQ(maj[10], 'T');
}

TEST(Scenes, LectureEtVerifications) {
    const std::string illisible = SCENE_JSON_ILLISIBLE;
    // Each check failure returns one of these messages. Place accepts [0,1] and null but rejects
    // 1.5 and -0.1.
    const std::string volume = "volume hors de 0 à 200 %", place = "place de la bulle hors de la zone",
                      sans_taille = "écran sans taille", hors = "zone hors de son écran";
    // Volumes are compared as 32-bit floats. 2.00000001 rounds to 2.0f and passes, while 2.01 does
    // not. 1e39 lies beyond float range and is reported as a volume error, not as unreadable. When
    // one scene breaks several rules, the volume message wins over place, and place wins over
    // target.
    struct Cas {
        // For zones, [1904,1064,16,16] ends exactly at 1920x1080, and 1905 overflows by one.
        // 4294967295 is read and then fails the check. 4294967296, -1, 10.0 and 1e1 are
        // unreadable, so zone members must be plain unsigned 32-bit integers. A zero-width screen
        // gives "hors" inside a zone and "sans taille" as a screen target.
        std::string texte;
        // Unreadable text includes: trailing content, a missing `cible`, a null target or mise, a
        // wrongly cased `genre`, and a duplicated known key. Unknown keys are ignored even when
        // duplicated or badly typed, as are extra members on an `aTracer` target.
        std::string attendu;  // "" : read and checked
    } cas[] = {
        {scene(ZONE_SAINE), ""},
        {" \n" + scene(ZONE_SAINE) + "\t\r\n", ""},
        // Volumes, compared as 32-bit floats.
        {scene(ZONE_SAINE, R"({"volumeMicro":0,"volumeSon":2})"), ""},
        {scene(ZONE_SAINE, R"({"volumeMicro":2.00000001})"), ""},
        {scene(ZONE_SAINE, R"({"volumeMicro":2.01})"), volume},
        {scene(ZONE_SAINE, R"({"volumeSon":3})"), volume},
        {scene(ZONE_SAINE, R"({"volumeSon":-0.01})"), volume},
        {scene(ZONE_SAINE, R"({"volumeMicro":1e39})"), volume},
        // The bubble's place.
        {scene(ZONE_SAINE, R"({"cameraPlace":[0,1]})"), ""},
        {scene(ZONE_SAINE, R"({"cameraPlace":null})"), ""},
        {scene(ZONE_SAINE, R"({"cameraPlace":[1.5,0.5]})"), place},
        {scene(ZONE_SAINE, R"({"cameraPlace":[0.5,-0.1]})"), place},
        // The target.
        {scene(zone("[1904,1064,16,16]")), ""},
        {scene(zone("[0,0,15,16]")), hors},
        {scene(zone("[0,0,16,15]")), hors},
        {scene(zone("[1905,0,16,16]")), hors},
        {scene(zone("[0,1065,16,16]")), hors},
        {scene(zone("[4294967295,0,16,16]")), hors},
        {scene(zone("[0,0,16,16]", R"({"nom":"","position":[0,0],"taille":[0,1080]})")), hors},
        {scene(R"({"genre":"ecran","ecran":{"nom":"","position":[0,0],"taille":[0,1080]}})"), sans_taille},
        {scene(R"({"genre":"ecran","ecran":{"nom":"","position":[-2147483648,2147483647],"taille":[1,1]}})"), ""},
        {scene(R"({"genre":"aTracer"})"), ""},
        {scene(R"({"ecran":3,"zone":[1],"genre":"aTracer"})"), ""},
        {scene(R"({"zone":[0,0,16,16],"ecran":)" + std::string(ECRAN) + R"(,"genre":"zone"})"), ""},
        // Check order: volume, then place, then target.
        {scene(zone("[0,0,15,16]"), R"({"volumeMicro":3,"cameraPlace":[2,2]})"), volume},
        {scene(zone("[0,0,15,16]"), R"({"cameraPlace":[2,2]})"), place},
        // Members of `Mise` and unknown keys.
        {R"({"cible":{"genre":"aTracer"}})", ""},
        {scene(R"({"genre":"aTracer"})", R"({"volumeMicro":1,"curseur":"pas un booléen","x":1,"x":[2]})"), ""},
        {R"({"x":1,"cible":{"genre":"aTracer"},"x":2})", ""},
        {scene(R"({"genre":"aTracer"})", R"({"microId":null,"sortieId":"s"})"), ""},
        // Reading errors.
        {"", illisible},
        {"  \n", illisible},
        {"[]", illisible},
        {scene(ZONE_SAINE) + "{}", illisible},
        {scene(ZONE_SAINE) + " x", illisible},
        {"{\"cible\":{\"genre\":\"aTracer\"},\"mise\":{}", illisible},
        {R"({"mise":{}})", illisible},
        {scene("null"), illisible},
        {scene(ZONE_SAINE, "null"), illisible},
        {scene(R"({"genre":"Zone","ecran":)" + std::string(ECRAN) + R"(,"zone":[0,0,16,16]})"), illisible},
        {scene(R"({"genre":"zone","genre":"zone","ecran":)" + std::string(ECRAN) + R"(,"zone":[0,0,16,16]})"),
         illisible},
        {scene(zone("[-1,0,16,16]")), illisible},
        {scene(zone("[10.0,0,16,16]")), illisible},
        {scene(zone("[1e1,0,16,16]")), illisible},
        {scene(zone("[0,0,16]")), illisible},
        {scene(zone("[0,0,16,16,0]")), illisible},
        {scene(zone("[4294967296,0,16,16]")), illisible},
        {scene(R"({"genre":"zone","ecran":)" + std::string(ECRAN) + "}"), illisible},
        {scene(R"({"genre":"ecran"})"), illisible},
        {scene(zone("[0,0,16,16]", R"({"nom":"","position":[2147483648,0],"taille":[1920,1080]})")), illisible},
        {scene(zone("[0,0,16,16]", R"({"nom":"","position":[0,0],"taille":[-1,1080]})")), illisible},
        {scene(zone("[0,0,16,16]", R"({"position":[0,0],"taille":[1920,1080]})")), illisible},
        {scene(zone("[0,0,16,16]", R"({"nom":null,"position":[0,0],"taille":[1920,1080]})")), illisible},
        {scene(R"({"genre":"aTracer"})", R"({"micro":null})"), illisible},
        {scene(R"({"genre":"aTracer"})", R"({"micro":true,"micro":true})"), illisible},
        {scene(R"({"genre":"aTracer"})", R"({"cameraTaille":"Grande"})"), illisible},
        {scene(R"({"genre":"aTracer"})", R"({"touches":"tout"})"), illisible},
        {scene(R"({"genre":"aTracer"})", R"({"cameraPlace":[0.5]})"), illisible},
        {scene(R"({"genre":"aTracer"})", R"({"volumeSon":"1"})"), illisible},
        {R"({"cible":{"genre":"aTracer"},"cible":{"genre":"aTracer"}})", illisible},
    };
    for (const auto& c : cas) {
        const auto l = analyser(c.texte);
        if (c.attendu.empty()) {
            EXPECT_TRUE(l.resultat) << c.texte << " → " << l.resultat.error();
        } else {
            // ASSERT rather than EXPECT, so that `error()` is never called on a successful result.
            ASSERT_FALSE(l.resultat) << c.texte;
            EXPECT_EQ(l.resultat.error(), c.attendu) << c.texte;
        }
        // One line on the error stream for a text that cannot be read, none otherwise.
        if (c.attendu == illisible) {
            // `rfind` with position 0 tests only for the prefix.
            EXPECT_EQ(l.erreurs.rfind("Scène illisible : ", 0), 0u) << c.texte;
            // Exactly one newline, so exactly one line per unreadable text.
            EXPECT_EQ(std::count(l.erreurs.begin(), l.erreurs.end(), '\n'), 1) << l.erreurs;
        } else {
            EXPECT_EQ(l.erreurs, "") << c.texte;
        }
    }
}

// The negative screen position is read as signed. `volumeMicro` 1 needs no line in `mise` because
// it equals the default.
TEST(Scenes, ValeursLues) {
    auto l = analyser(scene(
        R"({"genre":"zone","ecran":{"nom":"HDMI-1","position":[-1920,-5],"taille":[1920,1080]},"zone":[2,4,20,30]})",
        R"({"volumeMicro":1,"volumeSon":0.5,"cameraPlace":[0,1],"touches":"toutes","micro":false})"));
    ASSERT_TRUE(l.resultat) << l.resultat.error();
    Mise mise;
    mise.volumeSon = 0.5f;
    mise.cameraPlace = std::array<double, 2>{0.0, 1.0};
    mise.touches = ModeTouches::toutes;
    mise.micro = false;
    const Donnees attendu{CibleZone{EcranCible{"HDMI-1", {-1920, -5}, {1920, 1080}}, {2, 4, 20, 30}}, mise};
    EXPECT_EQ(*l.resultat, attendu);
    // A scene without `mise` gets a default-built `Mise`.
    EXPECT_EQ(analyser(R"({"cible":{"genre":"aTracer"}})").resultat->mise, Mise{});
}

// Writing emits every `Mise` member in a fixed order, defaults included, with null for unset ids.
// 0.3f is written as 0.3, and whole floats keep ".0". Reading the text back gives the same
// `Donnees`.
TEST(Scenes, EcritureRelue) {
    Mise mise;
    mise.microId = "m";
    mise.volumeMicro = 0.3f;
    mise.cameraPlace = std::array<double, 2>{0.5, 0.0};
    const Donnees d{CibleZone{EcranCible{"DP-1", {-1920, 0}, {1920, 1080}}, {0, 8, 640, 480}}, mise};
    const auto texte = ecrire_json(serialiser_donnees(d));
    EXPECT_EQ(
        texte,
        R"({"cible":{"genre":"zone","ecran":{"nom":"DP-1","position":[-1920,0],"taille":[1920,1080]},"zone":[0,8,640,480]},)"
        R"("mise":{"micro":true,"microId":"m","sonSysteme":false,"sortieId":null,"volumeMicro":0.3,"volumeSon":1.0,)"
        R"("camera":false,"cameraId":null,"cameraTaille":"moyenne","cameraMiroir":true,"cameraPlace":[0.5,0.0],)"
        R"("onde":true,"trainee":true,"curseurTaille":1.0,"touches":"raccourcis","zoomAuto":false,"curseurLisse":false}})");
    EXPECT_EQ(analyser(texte).resultat, d);
    EXPECT_EQ(ecrire_json(serialiser_cible(CibleATracer{})), R"({"genre":"aTracer"})");
    // The quote in the name is escaped, while "é" is written as is.
    EXPECT_EQ(ecrire_json(serialiser_cible(CibleEcran{EcranCible{"é\"", {1, 2}, {3, 4}}})),
              R"({"genre":"ecran","ecran":{"nom":"é\"","position":[1,2],"taille":[3,4]}})");
}

TEST(Scenes, LireUneScene) {
    test::ApplicationDeTest t;
    auto& base = t.app->etat<AppState>().base;
    // Inserts a row directly into `scenes` with a fixed `maj` and returns its rowid, so reading
    // can be tested on exact contents.
    auto inserer = [&](const std::string& nom, const std::string& donnees) {
        auto g = base.verrouiller();
        auto r = (*g)->preparer("INSERT INTO scenes (nom, donnees, maj) VALUES (?1, ?2, '2026-12-17T10:00:00')");
        r->lier(1, nom).lier(2, donnees);
        EXPECT_TRUE(r->executer());
        auto id = (*g)->preparer("SELECT last_insert_rowid()");
        EXPECT_TRUE(*id->pas());
        return id->entier(0);
    };
    const auto saine = inserer("Bureau", scene(ZONE_SAINE));
    const auto trop_fort = inserer("Démo", scene(ZONE_SAINE, R"({"volumeSon":3})"));
    const auto casse = inserer("Cassée", "{");
    int64_t binaire = 0;
    {
        auto g = base.verrouiller();
        // A blob literal instead of text, and a `maj` that is not a timestamp. The read below is
        // refused with the database-level message rather than a scene message.
        ASSERT_TRUE((*g)->executer("INSERT INTO scenes (nom, donnees, maj) VALUES ('Binaire', X'7B7D', 'x')"));
        auto id = (*g)->preparer("SELECT last_insert_rowid()");
        ASSERT_TRUE(*id->pas());
        binaire = id->entier(0);
    }

    auto lue = tache_lire_scene(base, saine);
    ASSERT_TRUE(lue) << lue.error();
    EXPECT_EQ(lue->id, saine);
    EXPECT_EQ(lue->nom, "Bureau");
    EXPECT_EQ(lue->maj, "2026-12-17T10:00:00");
    EXPECT_EQ(lue->donnees, *analyser_donnees_scene(scene(ZONE_SAINE)));

    // A check failure is wrapped with the scene name and prints nothing. A read failure is wrapped
    // the same way and still prints its stderr line.
    EXPECT_EQ(tache_lire_scene(base, trop_fort).error(), "La scène « Démo » est illisible : volume hors de 0 à 200 %");
    testing::internal::CaptureStderr();
    EXPECT_EQ(tache_lire_scene(base, casse).error(), "La scène « Cassée » est illisible : JSON illisible");
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Scène illisible : ", 0), 0u);
    // 999 is an id that was never inserted.
    EXPECT_EQ(tache_lire_scene(base, 999).error(), "Cette scène n'existe plus.");
    EXPECT_EQ(tache_lire_scene(base, binaire).error().rfind("Base des scènes illisible : ", 0), 0u);

    // The exception unwinds while the guard is held. After that, `tache_lire_scene` refuses even a
    // sound row with the incoherent-state message.
    try {
        auto g = base.verrouiller();
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(tache_lire_scene(base, saine).error(), "La base locale est dans un état incohérent.");
}
