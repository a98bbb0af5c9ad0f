/*
 * Tests shape validation and the annotated-image decoder. valider_formes returns either the
 * canonical text of a shape list or the message for the first rule it breaks. est_couleur_hex
 * checks colour strings, and decoder_png_base64 turns base64 PNG text into RGBA pixels or a
 * refusal. The table-driven cases pin the exact French messages and the order the checks run in,
 * so a reordered check shows up as a different message. The PNG inputs come from encoder_png, from
 * hand-built files and from a raw chunk writer, and the tests compare decoded pixels or error
 * prefixes.
 */
#include "captures/formes.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include "captures/image_annotee.hpp"
#include "outils/images.hpp"
#include "plateforme/png.hpp"

using namespace pixomare;

namespace {

// Parses a test literal strictly and dereferences the result, so every literal handed to it must
// be valid JSON.
Json j(const char* texte) { return *lire_json_strict(texte); }

// Folds the result of valider_formes into one string: empty when the list is accepted, otherwise
// the refusal message. An acceptance and a rejection can then be compared with a single EXPECT_EQ.
std::string refus(const Json& formes) {
    auto r = valider_formes(formes);
    return r ? "" : r.error();
}

// Builds an array of n copies of one value, used to reach the shape-count limit.
Json liste_de(size_t n, const Json& forme) {
    Json l = Json::array();
    for (size_t i = 0; i < n; ++i) l.push_back(forme);
    return l;
}

// Concatenates n copies of a piece of text, so the length limits can be measured in characters
// rather than bytes.
std::string repete(const char* morceau, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += morceau;
    return s;
}

}  // namespace

// Each row fixes which message wins when several rules are broken. A non-string type counts as
// missing. Colour and size are checked before the type is known. A present null colour is refused
// rather than ignored. Sizes and step numbers must be integers, so 2.0 and 1.0 fail. Type names
// match exactly, with no case or accent folding. Coordinates must be JSON numbers, but negative,
// fractional and exponent forms pass. Text may hold a newline, but a stamp symbol may not hold a
// tab or U+0085. Crayon points form a flat, even-length list of numbers.
TEST(Formes, RefusDansLOrdreDesTests) {
    struct Cas {
        std::string formes;
        std::string attendu;  // "" = accepted
    } cas[] = {
        {"{}", "Les formes d'une capture sont une liste."},
        {"null", "Les formes d'une capture sont une liste."},
        {R"("[]")", "Les formes d'une capture sont une liste."},
        {"[]", ""},
        {"[1]", "Forme 1 refusée : ce n'est pas un objet."},
        {"[{}]", "Forme 1 refusée : le type manque."},
        {R"([{"type":3}])", "Forme 1 refusée : le type manque."},
        // A bad colour or size is reported before an unknown type.
        {R"([{"type":"nuage","couleur":"#12345"}])", "Forme 1 refusée : la couleur s'écrit #rrggbb."},
        {R"([{"type":"nuage","taille":4}])", "Forme 1 refusée : la taille vaut 1, 2 ou 3."},
        {R"([{"type":"ligne","x1":0,"y1":0,"x2":0,"y2":0,"couleur":null}])",
         "Forme 1 refusée : la couleur s'écrit #rrggbb."},
        {R"([{"type":"ligne","x1":0,"y1":0,"x2":0,"y2":0,"couleur":" #123456"}])",
         "Forme 1 refusée : la couleur s'écrit #rrggbb."},
        {R"([{"type":"ligne","x1":0,"y1":0,"x2":0,"y2":0,"couleur":"#ABCDEF","taille":3}])", ""},
        {R"([{"type":"ligne","x1":0,"y1":0,"x2":0,"y2":0,"taille":2.0}])",
         "Forme 1 refusée : la taille vaut 1, 2 ou 3."},
        {R"([{"type":"ligne","x1":0,"y1":0,"x2":0,"y2":0,"taille":0}])", "Forme 1 refusée : la taille vaut 1, 2 ou 3."},
        {R"([{"type":"ligne","x1":0,"y1":0,"x2":0,"y2":0,"taille":-2}])",
         "Forme 1 refusée : la taille vaut 1, 2 ou 3."},
        {R"([{"type":"Fleche"}])", "Forme 1 refusée : type « Fleche » inconnu."},
        {R"([{"type":"flèche"}])", "Forme 1 refusée : type « flèche » inconnu."},
        {R"([{"type":""}])", "Forme 1 refusée : type «  » inconnu."},
        {R"([{"type":"fleche","x1":1,"y1":2,"x2":3}])", "Forme 1 refusée : « y2 » manque ou n'est pas un nombre."},
        {R"([{"type":"fleche","x1":"1","y1":2,"x2":3,"y2":4}])",
         "Forme 1 refusée : « x1 » manque ou n'est pas un nombre."},
        {R"([{"type":"rectangle","x":-1.5,"y":2e3,"largeur":3,"hauteur":4}])", ""},
        {R"([{"type":"ellipse","x":1,"y":2,"hauteur":4}])",
         "Forme 1 refusée : « largeur » manque ou n'est pas un nombre."},
        {R"([{"type":"texte","texte":"a"}])", "Forme 1 refusée : « x » manque ou n'est pas un nombre."},
        {R"([{"type":"texte","x":0,"y":0}])", "Forme 1 refusée : le texte compte de 1 à 500 caractères."},
        {R"([{"type":"texte","x":0,"y":0,"texte":""}])", "Forme 1 refusée : le texte compte de 1 à 500 caractères."},
        {R"([{"type":"texte","x":0,"y":0,"texte":"deux\nlignes"}])", ""},
        {R"([{"type":"etape","x":0,"y":0,"numero":999}])", ""},
        {R"([{"type":"etape","x":0,"y":0,"numero":0}])", "Forme 1 refusée : le numéro d'une étape va de 1 à 999."},
        {R"([{"type":"etape","x":0,"y":0,"numero":1000}])", "Forme 1 refusée : le numéro d'une étape va de 1 à 999."},
        {R"([{"type":"etape","x":0,"y":0,"numero":1.0}])", "Forme 1 refusée : le numéro d'une étape va de 1 à 999."},
        {R"([{"type":"tampon","x":0,"y":0,"symbole":"🇫🇷"}])", ""},
        {R"([{"type":"tampon","x":0,"y":0,"symbole":"a\tb"}])",
         "Forme 1 refusée : le symbole d'un tampon compte de 1 à 16 caractères."},
        {R"([{"type":"tampon","x":0,"y":0,"symbole":"a\u0085"}])",
         "Forme 1 refusée : le symbole d'un tampon compte de 1 à 16 caractères."},
        {R"([{"type":"tampon","x":0,"y":0,"symbole":"éééééééééééééééé"}])", ""},
        {R"([{"type":"tampon","x":0,"y":0,"symbole":"ééééééééééééééééé"}])",
         "Forme 1 refusée : le symbole d'un tampon compte de 1 à 16 caractères."},
        {R"([{"type":"crayon"}])", "Forme 1 refusée : un crayon porte une liste de points."},
        {R"([{"type":"crayon","points":"1,2"}])", "Forme 1 refusée : un crayon porte une liste de points."},
        {R"([{"type":"crayon","points":[1,2]}])", ""},
        {R"([{"type":"crayon","points":[]}])", "Forme 1 refusée : un crayon porte de 1 à 4000 points, x puis y."},
        {R"([{"type":"crayon","points":[1,2,3]}])", "Forme 1 refusée : un crayon porte de 1 à 4000 points, x puis y."},
        {R"([{"type":"crayon","points":[1,null]}])", "Forme 1 refusée : un crayon porte de 1 à 4000 points, x puis y."},
        // Only the first bad shape is reported.
        {R"([{"type":"loupe","x":0,"y":0,"largeur":1,"hauteur":1},{"type":"x"},{"type":"projecteur","x":0,"y":0,"largeur":1,"hauteur":1},5])",
         "Forme 2 refusée : type « x » inconnu."},
    };
    // The failing JSON is streamed after the assertion so that the failing row is named in the
    // output.
    for (const auto& c : cas) EXPECT_EQ(refus(j(c.formes.c_str())), c.attendu) << c.formes;
}

// The limits are inclusive: 500 shapes, 500 characters of text and 4000 crayon points pass, and
// one more of each is refused. In the crayon case, 8000 numbers make 4000 x,y points and 8002 make
// 4001.
TEST(Formes, LimitesDeTaille) {
    // Any one valid shape will do: only the count is under test here.
    const Json point = j(R"({"type":"pixellisation","x":0,"y":0,"largeur":1,"hauteur":1})");
    EXPECT_EQ(refus(liste_de(500, point)), "");
    // 501 are refused whatever their content.
    EXPECT_EQ(refus(liste_de(501, Json(3))), "Trop de formes sur une seule capture (500 au plus).");

    // Wraps a string in a one-shape list of type texte at the origin.
    const auto texte = [](const std::string& t) {
        return Json::array({{{"type", "texte"}, {"x", 0}, {"y", 0}, {"texte", t}}});
    };
    // Each "é" is two UTF-8 bytes, so 500 of them is 1000 bytes. Being accepted shows that the
    // limit counts characters.
    EXPECT_EQ(refus(texte(repete("é", 500))), "");  // 1000 bytes, 500 characters
    EXPECT_EQ(refus(texte(repete("é", 501))), "Forme 1 refusée : le texte compte de 1 à 500 caractères.");

    // The coordinates i * 0.5 include fractions, which crayon points accept.
    const auto crayon = [](size_t n) {
        Json p = Json::array();
        for (size_t i = 0; i < n; ++i) p.push_back(i * 0.5);
        return Json::array({{{"type", "crayon"}, {"points", p}}});
    };
    // 8000 numbers are 4000 x,y pairs, exactly the maximum.
    EXPECT_EQ(refus(crayon(8000)), "");
    EXPECT_EQ(refus(crayon(8002)), "Forme 1 refusée : un crayon porte de 1 à 4000 points, x puis y.");

    // Numbers must be finite even when built in code.
    EXPECT_NE(refus(Json::array({{{"type", "etape"}, {"x", INFINITY}, {"y", 0}, {"numero", 1}}})), "");
}

// The returned string is what gets stored. Whitespace is dropped, keys are sorted, integer values
// such as 1 keep their integer spelling, and members no rule knows, such as "id", pass through
// unchanged.
TEST(Formes, TexteStockeCanonique) {
    // Members sorted by name, compact, unknown members kept.
    EXPECT_EQ(
        *valider_formes(j(R"([ {"type":"fleche", "x1":1, "y1":2.5, "x2":3, "y2":4, "couleur":"#aBcDeF", "id":"z"} ])")),
        R"([{"couleur":"#aBcDeF","id":"z","type":"fleche","x1":1,"x2":3,"y1":2.5,"y2":4}])");
    // An empty array is accepted and written as "[]".
    EXPECT_EQ(*valider_formes(Json::array()), "[]");
}

// A colour is accepted only as "#" followed by exactly six hex digits in either case. The
// three-digit short form, surrounding spaces, a missing "#" and a non-ASCII trailing byte are all
// refused.
TEST(Formes, CouleurHex) {
    for (const char* oui : {"#1a2B3c", "#000000", "#FFFFFF"}) EXPECT_TRUE(est_couleur_hex(oui)) << oui;
    for (const char* non :
         {"1a2b3c", "#1a2b3", "#1a2b3cd", "#ggg000", "#fff", "#1a2b3c ", " #1a2b3c", "", "#1a2b3\xc3\xa9"})
        EXPECT_FALSE(est_couleur_hex(non)) << non;
}

// Covers base64 parsing rules, the size check against the expected dimensions, and the common
// "Image annotée illisible : " prefix shared by unreadable inputs.
TEST(ImageAnnotee, DecodageEtRefus) {
    // A 5 x 3 patterned image gives distinct pixels, so a decode that reordered or lost pixels
    // would not compare equal.
    const ImageRgba image = test::image_motif(5, 3);
    auto png = *encoder_png(image);
    // Bytes after the end chunk are ignored by the decoder: they make the
    // base64 text end with "==".
    while (png.size() % 3 != 1) png.push_back(0);
    // With png.size() % 3 == 1, the last base64 group carries one byte and is padded with two "="
    // signs. The assertion below confirms that the padded case is the one being tested.
    const std::string b64 = test::base64(png);
    ASSERT_TRUE(b64.ends_with("=="));

    // Whitespace around the text is accepted, including the ideographic space U+3000. Whitespace
    // inside the text is refused, as the second entry of the refusal list shows.
    auto lue = decoder_png_base64(" \n" + b64 + "\t\r\n\u3000", 5, 3);
    ASSERT_TRUE(lue) << lue.error();
    EXPECT_EQ(lue->pixels, image.pixels);

    // The dimension check reports both sizes, width first.
    EXPECT_EQ(decoder_png_base64(b64, 4, 3).error(),
              "L'image annotée mesure 5 x 3, l'image attendue 4 x 3 : capture refusée.");

    // Swaps two characters for "-" and "_", the URL-safe base64 alphabet, which must be refused.
    std::string url = b64;
    url[4] = '-', url[5] = '_';
    // Each entry must fail with the common prefix: empty text, an inner newline, missing or extra
    // padding, the URL alphabet, a data-URL prefix, non-zero trailing bits, data after padding,
    // and valid base64 of bytes that are not a PNG.
    const std::string refuses[] = {
        "",
        b64.substr(0, 8) + "\n" + b64.substr(8),
        b64.substr(0, b64.size() - 2),  // padding missing
        b64 + "====",
        url,
        "data:image/png;base64," + b64,
        b64.substr(0, b64.size() - 3) + "R==",  // trailing bits not zero
        "QQ=A",
        test::base64(std::string("\xFF\xD8\xFF\xE0 pas un PNG")),
    };
    for (const auto& t : refuses) {
        auto r = decoder_png_base64(t, 5, 3);
        ASSERT_FALSE(r) << t;
        EXPECT_TRUE(r.error().starts_with("Image annotée illisible : ")) << r.error();
    }
}

// Checks that the decoder converts PNG colour types 0 (grey), 3 (palette with tRNS) and 2 at
// 16-bit depth into 8-bit RGBA.
TEST(ImageAnnotee, FormatsDePngConvertis) {
    // Grey 8-bit 2 x 1, palette 2 x 1 with a transparent entry, RGB 16-bit 1 x 1.
    const auto gris = test::png_a_la_main(2, 1, 8, 0, {10, 200});
    const auto palette = test::png_a_la_main(2, 1, 8, 3, {0, 1}, {255, 0, 0, 0, 0, 255}, {0});
    const auto seize = test::png_a_la_main(1, 1, 16, 2, {0x12, 0x34, 0xFF, 0xFF, 0x00, 0x00});

    auto g = decoder_png_base64(test::base64(gris), 2, 1);
    ASSERT_TRUE(g) << g.error();
    // Each grey value is copied to R, G and B, and alpha is set to 255.
    EXPECT_EQ(g->pixels, (std::vector<uint8_t>{10, 10, 10, 255, 200, 200, 200, 255}));
    auto p = decoder_png_base64(test::base64(palette), 2, 1);
    ASSERT_TRUE(p) << p.error();
    // Palette entry 0 is red with tRNS alpha 0, so it becomes 255,0,0,0. Entry 1 has no tRNS
    // value, so blue stays opaque.
    EXPECT_EQ(p->pixels, (std::vector<uint8_t>{255, 0, 0, 0, 0, 0, 255, 255}));
    auto s = decoder_png_base64(test::base64(seize), 1, 1);
    ASSERT_TRUE(s) << s.error();
    // 16-bit samples keep their high byte: 0x1234 gives 0x12, 0xFFFF gives 0xFF and 0x0000 gives
    // 0x00, and alpha 255 is added.
    EXPECT_EQ(s->pixels, (std::vector<uint8_t>{0x12, 0xFF, 0x00, 0xFF}));
    // One pixel narrower than expected.
    EXPECT_EQ(decoder_png_base64(test::base64(gris), 3, 1).error(),
              "L'image annotée mesure 2 x 1, l'image attendue 3 x 1 : capture refusée.");
}

// The IDAT holds only a zlib header, so no row could be decoded. The refusal has to come from the
// IHDR dimensions alone, before any pixel buffer is allocated.
TEST(ImageAnnotee, LimiteDeMemoireAvantDecodage) {
    // A header and a token IDAT: the size is judged before any row is read.
    const auto entete_seul = [](uint32_t l, uint32_t h) {
        // The standard 8-byte PNG signature.
        std::vector<uint8_t> v = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // Appends n as four big-endian bytes, the PNG integer byte order.
        const auto u32 = [&](std::vector<uint8_t>& o, uint32_t n) {
            for (int d = 24; d >= 0; d -= 8) o.push_back(static_cast<uint8_t>(n >> d));
        };
        // Writes one PNG chunk: length, four-byte type, data, then a CRC-32 computed over type
        // plus data, as the PNG format requires.
        const auto morceau = [&](const char* type, std::vector<uint8_t> donnees) {
            u32(v, static_cast<uint32_t>(donnees.size()));
            std::vector<uint8_t> corps(type, type + 4);
            corps.insert(corps.end(), donnees.begin(), donnees.end());
            v.insert(v.end(), corps.begin(), corps.end());
            u32(v, static_cast<uint32_t>(crc32(0, corps.data(), static_cast<uInt>(corps.size()))));
        };
        std::vector<uint8_t> ihdr;
        u32(ihdr, l);
        u32(ihdr, h);
        // Bit depth 8, colour type 6 (RGBA), then zero compression, filter and interlace methods.
        ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
        morceau("IHDR", ihdr);
        morceau("IDAT", {0x78, 0x01});
        morceau("IEND", {});
        return test::base64(v);
    };
    // 16384 x 8193 RGBA is one row over 512 MiB of pixel data.
    auto trop = decoder_png_base64(entete_seul(16384, 8193), 16384, 8193);
    ASSERT_FALSE(trop);
    EXPECT_NE(trop.error().find("trop grande"), std::string::npos) << trop.error();
}
