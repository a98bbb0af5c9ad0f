// The test-only control channel: script in a window by label, snapshots.
#include "hote/essai.hpp"

using namespace pixomare;
using test::decoder_png;
using test::HoteEssai;

TEST(Controle, ScriptParLabelEtInstantaneDeLaFenetre) {
    // Both pages are loaded before the first script runs; the checks below expect principale, on
    // autre.html, to have a 400 by 300 viewport.
    HoteEssai h({"principale=autre.html", "pastille=essai.html"});
    EXPECT_EQ(h.js("principale", "return [window.__PIXOMARE__.label, innerWidth, innerHeight];"),
              Json::array({"principale", 400, 300}));
    EXPECT_EQ(h.js("pastille", "return window.__PIXOMARE__.label;"), Json("pastille"));
    // A script may await before returning; its result still comes back as JSON, nested array
    // included, once the promise settles.
    EXPECT_EQ(h.js("principale", "await new Promise((ok) => setTimeout(ok, 10)); return { a: [1, 'deux'] };"),
              (Json{{"a", {1, "deux"}}}));
    // undefined maps to a default-constructed Json.
    EXPECT_EQ(h.js("principale", "return undefined;"), Json());

    // A thrown error lands on the error side of the result, with its message kept.
    auto erreur = h.c->executer("principale", "throw new Error('cassé');");
    ASSERT_FALSE(erreur.has_value());
    EXPECT_NE(erreur.error().find("cassé"), std::string::npos) << erreur.error();
    auto absente = h.c->executer("absente", "return 1;");
    ASSERT_FALSE(absente.has_value());
    EXPECT_EQ(absente.error(), "La fenêtre « absente » est introuvable.");
    // Closing an unknown label fails with the same text as running a script in it.
    auto fermee = h.c->fermer("absente");
    ASSERT_FALSE(fermee.has_value());
    EXPECT_EQ(fermee.error(), "La fenêtre « absente » est introuvable.");

    // autre.html paints its whole page rgb(0, 128, 255).
    EXPECT_TRUE(h.attendre("principale", "return document.readyState === 'complete';"));
    const auto png = h.c->capturer("principale");
    ASSERT_TRUE(png.has_value()) << png.error();
    const auto image = decoder_png(*png);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->largeur, 400u);
    EXPECT_EQ(image->hauteur, 300u);
    // The centre pixel (200, 150) must be the page colour, fully opaque.
    EXPECT_EQ(image->pixel(200, 150), (std::array<uint8_t, 4>{0, 128, 255, 255}));
}
