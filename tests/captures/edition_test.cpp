/*
 * Exercises the captures_modifier command from end to end. The fixture stores one 300 x 200
 * pattern capture, and each test sends an edit carrying that capture's id. Results are checked in
 * three places: the rendered and thumbnail PNGs written beside the source, the captures row read
 * back by SQL, and the emitted events. An independent step-by-step orientation is the reference
 * for every pixel comparison, and refusals are matched on their exact or leading error text. The
 * last test turns the source into a named pipe, which holds the edit in the middle of its read
 * while a deletion runs.
 */
#include "captures/edition.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <regex>

#include "application/commandes/enregistrement.hpp"
#include "captures/fichiers_capture.hpp"
#include "captures/lignes_capture.hpp"
#include "captures/orientation.hpp"
#include "captures/stockage.hpp"
#include "captures/suppression.hpp"
#include "faux/application_test.hpp"
#include "outils/images.hpp"
#include "plateforme/png.hpp"

using namespace pixomare;

namespace {

// The orientation applied step by step as described: the mirror first,
// then quarter turns clockwise, each mapping source pixels forward.
ImageRgba orientee_pas_a_pas(const ImageRgba& source, int orientation) {
    // The working copy i is replaced after each step, so the mirror and every quarter turn act on
    // the result of the step before.
    ImageRgba i = source;
    // placer builds an l x h image and copies each 4-byte pixel of s to the position that
    // destination returns. The buffer keeps the byte count of s because a turn only swaps the
    // sides: 300 x 200 becomes 200 x 300, with the same 240000 bytes.
    const auto placer = [](const ImageRgba& s, uint32_t l, uint32_t h, auto destination) {
        ImageRgba d{l, h, std::vector<uint8_t>(s.pixels.size())};
        for (uint32_t y = 0; y < s.hauteur; ++y)
            for (uint32_t x = 0; x < s.largeur; ++x) {
                const auto [X, Y] = destination(x, y);
                std::copy_n(&s.pixels[4ull * (y * s.largeur + x)], 4, &d.pixels[4ull * (Y * l + X)]);
            }
        return d;
    };
    // Bit 4 mirrors the columns before any turn, sending x to largeur - 1 - x, so in a 300-wide
    // image column 0 lands on column 299.
    if (orientation & 4)
        i = placer(i, i.largeur, i.hauteur, [&](uint32_t x, uint32_t y) { return std::pair{i.largeur - 1 - x, y}; });
    // The two low bits count clockwise quarter turns. Each turn sends (x, y) to (h - 1 - y, x) and
    // swaps the sides, so with h = 200 the source's top-left pixel lands at column 199 of the new
    // top row.
    for (int q = 0; q < (orientation & 3); ++q) {
        // w and h are read before the call because i is overwritten by its result.
        const uint32_t w = i.largeur, h = i.hauteur;
        i = placer(i, h, w, [&](uint32_t x, uint32_t y) { return std::pair{h - 1 - y, x}; });
    }
    return i;
}

// Each test starts from a fresh application whose captures folder is dossier, with every command
// registered and one capture already stored from image. The helpers below address that capture
// through id and through origine, its source path.
struct Edition : ::testing::Test {
    test::ApplicationDeTest t;
    std::filesystem::path dossier = t.dossier / "Captures";
    ImageRgba image = test::image_motif(300, 200);
    int64_t id = 0;
    std::string origine;

    Edition() {
        t.avec_captures(dossier);
        enregistrer_toutes_les_commandes(t.app->commandes());
        auto r = t.en_tache([&] {
            NouvelleCapture n;
            n.image = std::make_shared<const ImageRgba>(image);
            return enregistrer_capture(*t.app, std::move(n));
        });
        // A failed store throws from the constructor, so no test body runs without a capture to
        // edit.
        if (!r) throw std::runtime_error(r.error());
        id = r->capture.id;
        origine = r->capture.origine;
    }

    // Fills in an empty shape list and orientation 0 when the test leaves them out, so each test
    // names only the fields it checks. contains looks only at whether the key is present, so a key
    // sent as null is kept as null.
    Resultat<Reponse> modifier(Json arguments) {
        arguments["id"] = id;
        if (!arguments.contains("formes")) arguments["formes"] = Json::array();
        if (!arguments.contains("orientation")) arguments["orientation"] = 0;
        return t.appeler("captures_modifier", arguments);
    }

    // An empty string means the edit succeeded.
    std::string refus(Json arguments) {
        auto r = modifier(std::move(arguments));
        return r ? "" : r.error();
    }

    // Reads one column of this capture's row while holding the database lock. A SQL NULL comes
    // back as nullopt, which is how the tests see that a crop or a background was cleared.
    std::optional<std::string> colonne(const char* nom) {
        auto g = t.app->etat<AppState>().base.verrouiller();
        auto q = (*g)->preparer(std::string("SELECT ") + nom + " FROM captures WHERE id = ?1");
        q->lier(1, id);
        (void)q->pas();
        return q->texte_ou_nul(0);
    }

    // Both helpers read the file named after the source with the given suffix and dereference the
    // result, so they expect that file to be there.
    ImageRgba rendu() { return *lire_image_fichier(chemin_derive(origine, "rendu.png")); }
    ImageRgba vignette() { return *lire_image_fichier(chemin_derive(origine, "vignette.png")); }
};

}  // namespace

TEST_F(Edition, ChaqueOrientation) {
    const auto source = test::lire_octets(origine);
    for (int o = 0; o < 8; ++o) {
        auto r = modifier({{"orientation", o}});
        ASSERT_TRUE(r) << o << " : " << r.error();
        const ImageRgba attendue = orientee_pas_a_pas(image, o);
        const ImageRgba obtenue = rendu();
        // Odd orientations hold an odd number of quarter turns, with or without the mirror, and
        // swap the sides. So 1, 3, 5 and 7 give a 200-wide image.
        ASSERT_EQ(obtenue.largeur, o % 2 ? 200u : 300u) << o;
        EXPECT_EQ(obtenue.pixels, attendue.pixels) << o;
        EXPECT_EQ(vignette().pixels, attendue.pixels);  // small enough to be the image itself
        // The reply echoes the orientation that was asked for.
        EXPECT_EQ(test::json_de(r)["orientation"], o);
        // The row keeps the source's size.
        EXPECT_EQ(test::json_de(r)["largeur"], 300);
    }
    // After eight edits in a row the source file is byte for byte as it was: edits rewrite only
    // the derived images.
    EXPECT_EQ(test::lire_octets(origine), source);
    // Spelled out for a quarter turn: the top row is the left column read upwards.
    ASSERT_TRUE(modifier({{"orientation", 1}}));
    const ImageRgba un = rendu();
    // With h = 200, top-row pixel x comes from source row 199 - x, column 0, which starts at byte
    // 4 * (199 - x) * 300.
    for (uint32_t x = 0; x < 200; ++x)
        EXPECT_TRUE(std::equal(&un.pixels[4 * x], &un.pixels[4 * x] + 4, &image.pixels[4ull * (199 - x) * 300])) << x;
}

TEST_F(Edition, OrientationRefuseeAvantTout) {
    // An out-of-range integer, a float, a string and null all get the same message. The check
    // therefore wants an integer from 0 to 7, not merely a value that can be converted to one.
    for (const Json& o : {Json(8), Json(-1), Json(1.0), Json("1"), Json(nullptr)})
        EXPECT_EQ(refus({{"orientation", o}}), "L'orientation va de 0 à 7.") << o.dump();
    // Built by hand because modifier would supply orientation 0; a missing orientation is refused
    // as well.
    Json sans = {{"id", id}, {"formes", Json::array()}};
    EXPECT_EQ(t.appeler("captures_modifier", sans).error(), "L'orientation va de 0 à 7.");
    // A null formes reaches the command as it is, because the helper fills in only absent keys.
    EXPECT_EQ(refus({{"formes", nullptr}}), "Les formes d'une capture sont une liste.");
}

TEST_F(Edition, Recadrages) {
    // Every case sends orientation 1, so each crop is judged against the turned 200 x 300 image,
    // not the 300 x 200 source. The cases refuse a crop that is one pixel too wide, one that keeps
    // no column, one that reaches past the last row, and one where x = 4294967295 plus a width of
    // 2 goes beyond 32 bits.
    const std::string hors = "Le recadrage sort de l'image de 200 x 300 ou ne garde rien : refusé.";
    // stocke is the expected recadrage column. It is nullopt when the crop covers the whole image;
    // otherwise it is the crop as JSON with sorted keys and the unknown key z dropped.
    struct Cas {
        Json recadrage;
        std::string erreur;  // "" = accepted
        std::optional<std::string> stocke;
    } cas[] = {
        {{{"x", 0}, {"y", 0}, {"largeur", 200}, {"hauteur", 300}}, "", std::nullopt},  // the whole image is no crop
        {{{"x", 0}, {"y", 0}, {"largeur", 201}, {"hauteur", 300}}, hors, {}},
        {{{"x", 0}, {"y", 0}, {"largeur", 0}, {"hauteur", 300}}, hors, {}},
        {{{"x", 4294967295u}, {"y", 0}, {"largeur", 2}, {"hauteur", 3}}, hors, {}},
        {{{"x", 0}, {"y", 299}, {"largeur", 1}, {"hauteur", 2}}, hors, {}},
        {{{"x", 10}, {"y", 20}, {"largeur", 30}, {"hauteur", 40}, {"z", "ignoré"}},
         "",
         R"({"hauteur":40,"largeur":30,"x":10,"y":20})"},
        {Json::array({0, 0, 1, 1}), "Le recadrage est un objet { x, y, largeur, hauteur }.", {}},
        {Json("0,0,1,1"), "Le recadrage est un objet { x, y, largeur, hauteur }.", {}},
        {{{"x", 1.5}, {"y", 0}, {"largeur", 1}, {"hauteur", 1}}, "Recadrage illisible : ", {}},
        {{{"x", -1}, {"y", 0}, {"largeur", 1}, {"hauteur", 1}}, "Recadrage illisible : ", {}},
        {{{"y", 0}, {"largeur", 1}, {"hauteur", 1}}, "Recadrage illisible : ", {}},
    };
    // The cases run in order on the same capture, so each accepted case replaces whatever the
    // previous accepted one stored.
    for (const auto& c : cas) {
        auto r = modifier({{"orientation", 1}, {"recadrage", c.recadrage}});
        if (c.erreur.empty()) {
            ASSERT_TRUE(r) << c.recadrage.dump() << " : " << r.error();
            EXPECT_EQ(colonne("recadrage"), c.stocke) << c.recadrage.dump();
        } else {
            ASSERT_FALSE(r) << c.recadrage.dump();
            // Only the prefix is compared, because the illisible messages go on with further
            // detail.
            EXPECT_TRUE(r.error().starts_with(c.erreur)) << c.recadrage.dump() << " : " << r.error();
        }
    }
    // The last accepted crop: the pixels of the turned image it keeps.
    ASSERT_TRUE(
        modifier({{"orientation", 1}, {"recadrage", {{"x", 10}, {"y", 20}, {"largeur", 30}, {"hauteur", 40}}}}));
    // The crop is taken after the turn. Row y of the 30 x 40 result is 30 pixels, 120 bytes, of
    // the turned 200-wide image, starting at column 10 of row 20 + y.
    const ImageRgba tournee = orientee_pas_a_pas(image, 1);
    const ImageRgba coupe = rendu();
    ASSERT_EQ(coupe.largeur, 30u);
    ASSERT_EQ(coupe.hauteur, 40u);
    for (uint32_t y = 0; y < 40; ++y)
        EXPECT_TRUE(std::equal(&coupe.pixels[4ull * y * 30], &coupe.pixels[4ull * y * 30] + 120,
                               &tournee.pixels[4ull * ((20 + y) * 200 + 10)]))
            << y;
}

TEST_F(Edition, Fonds) {
    // The object form is stored with sorted keys and its colours written exactly as sent, #AAbbCC
    // included. The array form [couleurs, marge, arrondi, ombre] is accepted and stored as the
    // same object. Unlike a crop, a background with an extra key is refused, as are three colours
    // or a missing ombre.
    struct Cas {
        Json fond;
        std::string erreur;
        std::optional<std::string> stocke;
    } cas[] = {
        {{{"couleurs", {"#AAbbCC", "#000000"}}, {"marge", 25}, {"arrondi", 10}, {"ombre", true}},
         "",
         R"({"arrondi":10,"couleurs":["#AAbbCC","#000000"],"marge":25,"ombre":true})"},
        {Json::array({{"#000000", "#ffffff"}, 1, 2, false}), "",
         R"({"arrondi":2,"couleurs":["#000000","#ffffff"],"marge":1,"ombre":false})"},
        {{{"couleurs", {"#000000", "#ffffff"}}, {"marge", 1}, {"arrondi", 2}, {"ombre", false}, {"z", 1}},
         "Fond illisible : ",
         {}},
        {{{"couleurs", {"#000000", "#ffffff", "#ffffff"}}, {"marge", 1}, {"arrondi", 2}, {"ombre", false}},
         "Fond illisible : ",
         {}},
        {{{"couleurs", {"#000000", "#ffffff"}}, {"marge", 1}, {"arrondi", 2}}, "Fond illisible : ", {}},
        {Json("#000000"), "Fond illisible : ", {}},
        {{{"couleurs", {"#000000", "#fffffg"}}, {"marge", 1}, {"arrondi", 2}, {"ombre", false}},
         "Les couleurs du fond s'écrivent #rrggbb.",
         {}},
        {{{"couleurs", {"#000000", "#ffffff"}}, {"marge", 26}, {"arrondi", 2}, {"ombre", false}},
         "La marge du fond va de 0 à 25, son arrondi de 0 à 10.",
         {}},
        {{{"couleurs", {"#000000", "#ffffff"}}, {"marge", 0}, {"arrondi", 11}, {"ombre", false}},
         "La marge du fond va de 0 à 25, son arrondi de 0 à 10.",
         {}},
    };
    // Each case sends a background only, with orientation 0 and no crop.
    for (const auto& c : cas) {
        auto r = modifier({{"fond", c.fond}});
        if (c.erreur.empty()) {
            ASSERT_TRUE(r) << c.fond.dump() << " : " << r.error();
            EXPECT_EQ(colonne("fond"), c.stocke);
        } else {
            ASSERT_FALSE(r) << c.fond.dump();
            EXPECT_TRUE(r.error().starts_with(c.erreur)) << c.fond.dump() << " : " << r.error();
        }
    }
    // marge 25 of 300 x 200: a 450 x 350 canvas.
    ASSERT_TRUE(modifier({{"fond", cas[0].fond}}));
    EXPECT_EQ(rendu().largeur, 450u);
    EXPECT_EQ(rendu().hauteur, 350u);
    EXPECT_EQ(vignette().largeur, 360u);
}

TEST_F(Edition, EditionNeutreEtTraces) {
    // The first edit sets a background and a crop, and the second names neither. Both columns then
    // return to NULL and the rendered image is the untouched source again, so each edit replaces
    // the previous one whole instead of merging into it.
    ASSERT_TRUE(
        modifier({{"fond", {{"couleurs", {"#000000", "#ffffff"}}, {"marge", 5}, {"arrondi", 2}, {"ombre", true}}},
                  {"recadrage", {{"x", 1}, {"y", 1}, {"largeur", 5}, {"hauteur", 5}}}}));
    // The count is taken before the second edit, which must add exactly one change event.
    const auto avant = t.evenements.compter("captures://changee");
    auto r = modifier({{"formes", Json::array({{{"type", "etape"}, {"x", 1}, {"y", 2}, {"numero", 3}}})}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(rendu().pixels, image.pixels);
    // Shapes are stored as sent, with the keys of each object in sorted order.
    EXPECT_EQ(colonne("formes"), R"([{"numero":3,"type":"etape","x":1,"y":2}])");
    EXPECT_EQ(colonne("recadrage"), std::nullopt);
    EXPECT_EQ(colonne("fond"), std::nullopt);
    const std::string modifie_le = test::json_de(r)["modifieLe"];
    // modifieLe is a date and time to the millisecond with no zone suffix, and the row holds that
    // same text.
    EXPECT_TRUE(std::regex_match(modifie_le, std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3})")))
        << modifie_le;
    EXPECT_EQ(colonne("modifie_le"), modifie_le);
    EXPECT_EQ(t.evenements.compter("captures://changee"), avant + 1);
}

TEST_F(Edition, ImageAnnotee) {
    // The page sends the oriented image with its shapes: used as it is,
    // then cropped.
    const ImageRgba annotee = test::image_motif(200, 300, 7);
    // Orientation 3 turns the 300 x 200 source into 200 x 300, the size the sent image must have.
    // The one-row crop then keeps the first 200 pixels, 800 bytes, of the annotated image rather
    // than of the source.
    auto r = modifier({{"orientation", 3},
                       {"rendu", test::base64(*encoder_png(annotee))},
                       {"recadrage", {{"x", 0}, {"y", 0}, {"largeur", 200}, {"hauteur", 1}}}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(rendu().pixels, std::vector<uint8_t>(annotee.pixels.begin(), annotee.pixels.begin() + 800));
    // The unturned size is refused for an odd orientation.
    EXPECT_EQ(refus({{"orientation", 1}, {"rendu", test::base64(*encoder_png(image))}}),
              "L'image annotée mesure 300 x 200, l'image attendue 200 x 300 : capture refusée.");
}

TEST_F(Edition, VideoInconnueEtHorsDuDossier) {
    int64_t video, ailleurs;
    {
        auto g = t.app->etat<AppState>().base.verrouiller();
        // Both rows are inserted straight into the database without going through capture storage.
        // One therefore carries a video path and the other a source outside the captures folder.
        video = *inserer_capture(**g, {Horloge::now(), "/videos/v.mp4", 10, 10, {}, "[]", "", 5000});
        ailleurs =
            *inserer_capture(**g, {Horloge::now(), "/ailleurs/a.png", 10, 10, {}, "[]", std::nullopt, std::nullopt});
    }
    const Json fond = {{"couleurs", {"#000000", "#ffffff"}}, {"marge", 1}, {"arrondi", 2}, {"ombre", false}};
    EXPECT_EQ(
        t.appeler("captures_modifier", {{"id", video}, {"formes", Json::array()}, {"orientation", 0}, {"fond", fond}})
            .error(),
        "Une vidéo ne s'annote pas et ne s'épingle pas.");
    EXPECT_EQ(t.appeler("captures_modifier", {{"id", 77}, {"formes", Json::array()}, {"orientation", 0}}).error(),
              "Capture 77 introuvable.");
    // /ailleurs lies outside dossier, so the edit is refused and the message names the row's id.
    EXPECT_EQ(t.appeler("captures_modifier", {{"id", ailleurs}, {"formes", Json::array()}, {"orientation", 0}}).error(),
              "La capture " + std::to_string(ailleurs) + " n'est pas dans le dossier des captures.");
}

TEST_F(Edition, SourceIllisible) {
    // With the source deleted, the edit fails on reading it, and the message starts with the
    // source path.
    std::filesystem::remove(origine);
    auto r = modifier({});
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Lecture de " + origine + " impossible : ")) << r.error();
}

TEST_F(Edition, UneSuppressionPendantLEcritureNeLaissePasDeFichiers) {
    // The source image becomes a pipe: the edit, having read the row, waits
    // in its read of the source until the deletion has run.
    const auto png = *encoder_png(image);
    ASSERT_TRUE(std::filesystem::remove(origine));
    // mkfifo puts a named pipe at the source path. Reading it blocks until a writer opens the pipe
    // and then until data or end of file arrives.
    ASSERT_EQ(mkfifo(origine.c_str(), 0600), 0);

    Modification m;
    m.id = id;
    m.formes = Json::array();
    m.orientation = 0;
    // modifier_capture is called directly on another thread, not through the command, so the test
    // thread stays free to delete the capture and feed the pipe.
    auto edition = std::async(std::launch::async, [&] { return modifier_capture(*t.app, m); });
    // Opens once the edit has opened the pipe to read it.
    int ecrivain = -1;
    // Opening a pipe's write end with O_NONBLOCK fails while no reader has it open, so a
    // successful open means the edit is inside its read. Polling every 2 ms stops after 3000
    // tries, about 6 seconds, or as soon as the edit has finished.
    for (int i = 0; i < 3000 && ecrivain < 0; ++i) {
        if (edition.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready) break;
        ecrivain = ::open(origine.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (ecrivain < 0) ::usleep(2000);
    }
    // The whole deletion runs while the edit waits: its files go to the bin.
    const auto suppression = ecrivain >= 0 ? supprimer_capture(*t.app, id) : Erreur("l'édition n'a jamais lu");
    if (ecrivain >= 0) {
        // Clears O_NONBLOCK so that each write waits for the reader instead of failing when the
        // pipe buffer is full.
        fcntl(ecrivain, F_SETFL, 0);
        // The whole PNG is written, looping over partial writes, and closing the pipe afterwards
        // gives the reader its end of file.
        for (size_t fait = 0; fait < png.size();) {
            const ssize_t n = ::write(ecrivain, png.data() + fait, png.size() - fait);
            if (n <= 0) break;
            fait += static_cast<size_t>(n);
        }
        ::close(ecrivain);
    }
    const auto r = edition.get();

    ASSERT_TRUE(suppression) << suppression.error();
    // The edit resumes after its row was deleted and fails as if the capture never existed.
    // Anything it wrote beside the source is removed, leaving the month folder empty while the
    // pipe itself sits in the bin.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Capture " + std::to_string(id) + " introuvable.");
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(origine).parent_path()))
        << "the images written for the deleted capture are removed";
    EXPECT_TRUE(std::filesystem::exists(dossier / "corbeille" / std::filesystem::path(origine).filename()));
}
