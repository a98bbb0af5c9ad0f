/*
 * Tests the video settings. The JSON text stored under CLE_REGLAGES_VIDEO is read back into
 * Reglages, and any fault in the text falls back to the defaults as a whole. Writing is compact
 * and keeps a fixed key order, and floats survive a round trip bit for bit. The tests also cover
 * reading and writing when the database lock is poisoned or the table is missing, and saving a
 * Mise while keeping the stored cursor choice. The two commands video_reglages and video_regler
 * are covered too. Base_ wraps a test application's database, and `stocker` writes raw text
 * straight into the row so that faulty texts can be planted.
 */
#include "contexte/reglages.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "contexte/app_state.hpp"
#include "application/commandes/enregistrement.hpp"
#include "faux/application_test.hpp"
#include "video/reglages_video.hpp"

using namespace pixomare;

namespace {

// Reglages{} serialised exactly, in the writer's key order. video_reglages returns this text when
// nothing is stored, and saving an empty Mise over unreadable text stores it.
constexpr const char* DEFAUTS =
    R"({"micro":true,"sonSysteme":false,"curseur":true,"microId":null,"sortieId":null,"volumeMicro":1.0,)"
    R"("volumeSon":1.0,"camera":false,"cameraId":null,"cameraTaille":"moyenne","cameraMiroir":true,)"
    R"("cameraPlace":null,"onde":true,"trainee":true,"curseurTaille":1.0,"touches":"raccourcis",)"
    R"("zoomAuto":false,"curseurLisse":false})";

// Every field away from its default.
Reglages autres_reglages() {
    Reglages r;
    r.micro = false;
    r.sonSysteme = true;
    r.curseur = false;
    r.microId = "micro-1";
    r.sortieId = "sortie \"2\"";
    r.volumeMicro = 0.1f;
    r.volumeSon = 1.75f;
    r.camera = true;
    r.cameraId = "caméra";
    r.cameraTaille = TailleCamera::grande;
    r.cameraMiroir = false;
    r.cameraPlace = std::array<double, 2>{0.25, 1.0};
    r.onde = false;
    r.trainee = false;
    r.curseurTaille = 1.5f;
    r.touches = ModeTouches::toutes;
    r.zoomAuto = true;
    r.curseurLisse = true;
    return r;
}

struct Base_ {
    test::ApplicationDeTest t;
    Verrou<Base>& base() { return t.app->etat<AppState>().base; }
    void stocker(const std::string& texte) {
        // The text is written without any checking, so the read path alone decides what it
        // accepts.
        ASSERT_TRUE(ecrire_reglage(**base().verrouiller(), CLE_REGLAGES_VIDEO, texte));
    }
    std::string stocke() { return *lire_reglage(**base().verrouiller(), CLE_REGLAGES_VIDEO); }
    Reglages lus() { return lire_reglages_video(base()); }
};

// The guard is destroyed while the thrown exception unwinds. The tests that follow expect that to
// leave the lock poisoned, with reads giving defaults and writes failing.
void empoisonner(Verrou<Base>& v) {
    try {
        auto g = v.verrouiller();
        throw 1;
    } catch (int) {
    }
}

}  // namespace

TEST(ReglagesVideo, LectureDuTexteStocke) {
    Base_ b;
    // No stored row gives the defaults.
    EXPECT_EQ(b.lus(), Reglages{}) << "no row";
    struct Cas {
        const char* texte;
        std::function<void(Reglages&)> attendu;  // applied to the defaults
    } cas[] = {
        {"", {}},
        {"{}", {}},
        {"null", {}},
        {"5", {}},
        {"[]", {}},
        {"pas du json", {}},
        {R"({"micro":false} x)", {}},
        {R"({"micro":false}{})", {}},
        {" \t\r\n{\"micro\":false}\n ", [](Reglages& r) { r.micro = false; }},
        {R"({"micro":false})", [](Reglages& r) { r.micro = false; }},
        // One faulty value throws the whole text away, sound keys included.
        {R"({"sonSysteme":true,"volumeMicro":"fort"})", {}},
        {R"({"sonSysteme":true,"cameraTaille":"Moyenne"})", {}},
        {R"({"sonSysteme":true,"micro":null})", {}},
        {R"({"sonSysteme":true,"cameraPlace":[0.5]})", {}},
        {R"({"sonSysteme":true,"cameraPlace":[0.5,0.5,0.5]})", {}},
        {R"({"sonSysteme":true,"cameraPlace":[0.5,"0"]})", {}},
        {R"({"sonSysteme":true,"touches":2})", {}},
        {R"({"sonSysteme":true,"microId":5})", {}},
        {R"({"sonSysteme":true,"curseur":"oui"})", {}},
        {R"({"sonSysteme":true,"curseurTaille":null})", {}},
        {R"({"sonSysteme":true,"micro":false,"micro":false})", {}},
        {R"({"sonSysteme":true,"curseur":false,"curseur":true})", {}},
        {R"({"microId":null,"cameraPlace":null,"sonSysteme":true})", [](Reglages& r) { r.sonSysteme = true; }},
        {R"({"Micro":false,"x":{"a":[1,{"b":2}]},"y":[null],"x":3,"sonSysteme":true})",
         [](Reglages& r) { r.sonSysteme = true; }},
        {R"({"volumeMicro":5})", [](Reglages& r) { r.volumeMicro = 5.0f; }},
        {R"({"volumeSon":-0.5,"curseurTaille":2e0})", [](Reglages& r) { r.volumeSon = -0.5f, r.curseurTaille = 2.0f; }},
        {R"({"volumeMicro":1e39})", [](Reglages& r) { r.volumeMicro = std::numeric_limits<float>::max(); }},
        {R"({"cameraPlace":[2,-1]})",
         [](Reglages& r) {
             r.cameraPlace = std::array<double, 2>{2.0, -1.0};
         }},
        {R"({"cameraTaille":"petite","touches":"aucune"})",
         [](Reglages& r) { r.cameraTaille = TailleCamera::petite, r.touches = ModeTouches::aucune; }},
    };
    // Every case overwrites the same row before it is read back.
    for (const auto& c : cas) {
        b.stocker(c.texte);
        Reglages attendu;
        if (c.attendu) c.attendu(attendu);
        EXPECT_EQ(b.lus(), attendu) << c.texte;
    }
}

TEST(ReglagesVideo, EcritureCompacteDansLOrdre) {
    EXPECT_EQ(serialiser_reglages(Reglages{}), DEFAUTS);
    // 0.1f is written as 0.1 and cameraPlace's 1 as 1.0; the quotes in sortieId are escaped, and
    // "caméra" is written as is.
    EXPECT_EQ(serialiser_reglages(autres_reglages()),
              R"({"micro":false,"sonSysteme":true,"curseur":false,"microId":"micro-1","sortieId":"sortie \"2\"",)"
              R"("volumeMicro":0.1,"volumeSon":1.75,"camera":true,"cameraId":"caméra","cameraTaille":"grande",)"
              R"("cameraMiroir":false,"cameraPlace":[0.25,1.0],"onde":false,"trainee":false,"curseurTaille":1.5,)"
              R"("touches":"toutes","zoomAuto":true,"curseurLisse":true})");
}

TEST(ReglagesVideo, LEcritRelu) {
    Base_ b;
    auto r = autres_reglages();
    b.stocker(serialiser_reglages(r));
    EXPECT_EQ(b.lus(), r);
    // Floats come back bit for bit, the largest one included.
    for (float v : {0.1f, 1e-7f, 3.1415927f, 16777217.0f, std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::denorm_min()}) {
        Reglages f;
        f.volumeMicro = v;
        f.curseurTaille = -v;
        b.stocker(serialiser_reglages(f));
        EXPECT_EQ(b.lus(), f) << v;
    }
}

TEST(ReglagesVideo, LecturesSansBaseSaine) {
    Base_ b;
    b.stocker(R"({"micro":false})");
    empoisonner(b.base());
    // The poisoned lock gives the defaults even though a row with micro false exists.
    EXPECT_EQ(b.lus(), Reglages{});
    Base_ sans_table;
    ASSERT_TRUE((*sans_table.base().verrouiller())->executer("DROP TABLE reglages"));
    // With the table dropped the read fails, and that failure also gives the defaults.
    EXPECT_EQ(sans_table.lus(), Reglages{}) << "a failed read gives the defaults";
}

TEST(ReglagesVideo, EnregistrerUneMiseGardeLeCurseur) {
    Base_ b;
    b.stocker(R"({"curseur":false,"micro":false})");
    const Mise mise = autres_reglages();
    auto r = enregistrer_reglages_video(b.base(), mise);
    ASSERT_TRUE(r) << r.error();
    Reglages attendu = autres_reglages();
    // Every field of the Mise is saved except curseur, which keeps the stored false.
    attendu.curseur = false;
    EXPECT_EQ(*r, attendu);
    EXPECT_EQ(b.lus(), attendu);

    b.stocker("{illisible");
    // The unreadable stored text is treated as the defaults, so curseur comes back true and
    // DEFAUTS is stored.
    r = enregistrer_reglages_video(b.base(), Mise{});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->curseur);
    EXPECT_EQ(b.stocke(), DEFAUTS);
}

TEST(ReglagesVideo, EnregistrerUneMiseQuiEchoue) {
    Base_ b;
    b.stocker(R"({"curseur":false})");
    ASSERT_TRUE(
        (*b.base().verrouiller())
            ->executer("CREATE TRIGGER refus BEFORE UPDATE ON reglages BEGIN SELECT RAISE(ABORT, 'refus'); END"));
    auto r = enregistrer_reglages_video(b.base(), Mise{});
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Écriture du réglage video_reglages impossible : ")) << r.error();
    EXPECT_TRUE(r.error().ends_with("(refus)")) << r.error();
    // The failed write leaves the stored text unchanged.
    EXPECT_EQ(b.stocke(), R"({"curseur":false})");
    empoisonner(b.base());
    r = enregistrer_reglages_video(b.base(), Mise{});
    ASSERT_FALSE(r);
    // With the lock poisoned, the error is a fixed message rather than a database text.
    EXPECT_EQ(r.error(), "La base locale est dans un état incohérent.");
}

TEST(ReglagesVideo, CommandeReglages) {
    Base_ b;
    enregistrer_toutes_les_commandes(b.t.app->commandes());
    auto r = b.t.appeler("video_reglages");
    ASSERT_TRUE(r) << r.error();
    // With no row, the command answers with the default settings.
    EXPECT_EQ(test::json_de(r).dump(), DEFAUTS);
    b.stocker(serialiser_reglages(autres_reglages()));
    EXPECT_EQ(test::json_de(b.t.appeler("video_reglages")).dump(), serialiser_reglages(autres_reglages()));
}

TEST(ReglagesVideo, CommandeRegler) {
    Base_ b;
    enregistrer_toutes_les_commandes(b.t.app->commandes());
    auto regler = [&](const std::string& reglages) {
        return b.t.appeler("video_regler", Json::parse(R"({"reglages":)" + reglages + "}"));
    };

    // Unknown keys in the argument are ignored, and the page's cameraPlace is not taken.
    auto r = regler(R"({"micro":false,"cameraPlace":[0.5,0.5],"inconnue":{"a":1}})");
    ASSERT_TRUE(r) << r.error();
    Reglages attendu;
    attendu.micro = false;
    EXPECT_EQ(test::json_de(r).dump(), serialiser_reglages(attendu)) << "nothing stored: cameraPlace stays null";
    EXPECT_EQ(b.stocke(), serialiser_reglages(attendu));

    // The bubble's drag stored a place: the page's own is not taken.
    auto avec_place = autres_reglages();
    b.stocker(serialiser_reglages(avec_place));
    r = regler(R"({"volumeMicro":3,"cameraPlace":null,"curseur":false})");
    ASSERT_TRUE(r) << r.error();
    attendu = Reglages{};
    attendu.volumeMicro = 3.0f;
    attendu.curseur = false;
    // The place stored earlier survives, even though the command sent null for it.
    attendu.cameraPlace = avec_place.cameraPlace;
    EXPECT_EQ(test::json_de(r).dump(), serialiser_reglages(attendu));
    EXPECT_EQ(b.lus(), attendu);

    // The array of the eighteen values in order.
    r = regler(R"([false,true,false,null,"s",0.5,1,true,null,"petite",false,null,false,false,2,"aucune",true,true])");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(b.lus().sortieId, "s");
    EXPECT_EQ(b.lus().cameraPlace, avec_place.cameraPlace);

    const auto avant = b.stocke();
    // A bad enum text, a wrong type, a short array, a bare number and null are all refused with
    // the same error prefix.
    for (const char* faux : {R"({"cameraTaille":"énorme"})", R"({"micro":"non"})", R"([true])", "3", "null"}) {
        r = regler(faux);
        ASSERT_FALSE(r) << faux;
        EXPECT_EQ(r.error().rfind("Argument « reglages » de la commande video_regler illisible : ", 0), 0u)
            << r.error();
    }
    // An argument object without "reglages" is refused too.
    EXPECT_FALSE(b.t.appeler("video_regler", Json::object()));
    EXPECT_EQ(b.stocke(), avant) << "a refused argument stores nothing";

    empoisonner(b.base());
    // Even an empty object fails when the lock is poisoned.
    r = regler("{}");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "La base locale est dans un état incohérent.");
}
