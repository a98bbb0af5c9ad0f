// The capture editor on the real program: a rectangle drawn with the real
// pointer, a quarter turn and a crop reach the stored rendered image, and
// the card's thumbnail follows.
#include <fstream>
#include <iterator>

#include "bout_en_bout/programme.hpp"
#include "bout_en_bout/souris_x.hpp"
#include "plateforme/png.hpp"

using namespace pixomare;
using namespace std::chrono_literals;
using test::PASTILLE;
using test::PRINCIPALE;

namespace {

// Every pixel of the test screen has this colour, so the rendered picture can be checked as red on
// the rectangle's edges and plain elsewhere.
constexpr uint8_t FOND[3] = {40, 60, 90};

// Builds a 1280 × 800 RGBA screen (4 bytes per pixel, 4 096 000 bytes) filled with FOND and full
// alpha.
ImageRgba ecran_uni() {
    ImageRgba image{1280, 800, std::vector<uint8_t>(4u * 1280 * 800)};
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = FOND[0];
        image.pixels[i + 1] = FOND[1];
        image.pixels[i + 2] = FOND[2];
        image.pixels[i + 3] = 255;
    }
    return image;
}

// Reads a whole file as bytes; a file that cannot be opened gives an empty vector, which the
// callers assert against or compare.
std::vector<uint8_t> lire_fichier(const std::string& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The page point of a point of the oriented image, through the crop overlay's place.
test::PointEcran point_page(test::Pixomare& px, double x, double y, uint32_t largeur_orientee) {
    // k is shown pixels per oriented-image pixel, taken from the crop overlay's drawn width: with
    // the overlay 640 wide for a 1280-wide picture, k = 0.5 and picture point (200, 150) becomes
    // (left + 100, top + 75). The overlay must already be in the page, or the script throws.
    const Json p =
        px.js(PRINCIPALE,
              "const r = document.querySelector('[data-testid=\"recadrage-calque\"]').getBoundingClientRect();"
              "const k = r.width / " +
                  std::to_string(largeur_orientee) +
                  ";"
                  "return [Math.round(r.left + " +
                  std::to_string(x) + " * k), Math.round(r.top + " + std::to_string(y) + " * k)];");
    // Any answer other than a two-number array gives a default point, so the drag that uses it
    // lands in the wrong place and the following wait fails.
    if (!p.is_array() || p.size() != 2) return {};
    return {p[0].get<int>(), p[1].get<int>()};
}

// The script throws in the page when the button is absent, so a missing control shows up as a
// failed call rather than passing unnoticed.
std::string cliquer(const std::string& testid) {
    return "const b = document.querySelector('[data-testid=\"" + testid +
           "\"]');"
           "if (!b) throw new Error('absent : " +
           testid + "'); b.click(); return true;";
}

// Looks the capture up by id in the core's listing; an entry without an id counts as 0, and no
// match gives a null Json, which fails the caller's is_object check.
Json capture_stockee(test::Pixomare& px, int64_t id) {
    const Json liste = px.reponse(PRINCIPALE, "captures_lister");
    for (const auto& c : liste)
        if (c.value("id", int64_t{0}) == id) return c;
    return Json();
}

// Compares only the first three channels (alpha is ignored); each must be within the tolerance of
// the reference colour.
bool proche(const uint8_t* p, const uint8_t (&c)[3], int tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(p[i]) - int(c[i])) > tolerance) return false;
    return true;
}

}  // namespace

TEST(BoutEnBout, ReeditionRectanglePivotEtRecadrageJusquAuRenduStocke) {
    // A plain screen makes every pixel that is not a stroke equal FOND.
    test::Pixomare px(ecran_uni());
    ASSERT_TRUE(px.c);
    ASSERT_TRUE(px.attendre(PASTILLE, "return !!window.__PIXOMARE__ && document.readyState === 'complete';", 30s))
        << px.diagnostic();

    // Taken before the main window opens, so the picture is the plain screen.
    const Json capture = px.reponse(PASTILLE, "captures_ecran_entier");
    ASSERT_TRUE(capture.is_object()) << px.diagnostic();
    const int64_t id = capture["id"];
    ASSERT_EQ(capture["largeur"], 1280);
    ASSERT_EQ(capture["hauteur"], 800);
    // Kept to show later that saving wrote a different thumbnail file.
    const auto vignette_avant = lire_fichier(capture["vignette"]);
    ASSERT_FALSE(vignette_avant.empty());

    // The wait needs both an enabled save button and the crop overlay, because point_page measures
    // that overlay.
    px.reponse(PASTILLE, "principale_modifier", {{"id", id}});
    ASSERT_TRUE(
        px.attendre(PRINCIPALE,
                    "const b = document.querySelector('[data-testid=\"reedition-enregistrer\"]');"
                    "return !!b && !b.disabled && !!document.querySelector('[data-testid=\"recadrage-calque\"]');",
                    30s))
        << px.diagnostic();
    // Noted so the card's image can be seen to move to a new address after saving.
    const std::string src_avant =
        px.js(PRINCIPALE, "return document.querySelector('[data-testid=\"capture-carte\"] img')?.src ?? '';");

    test::SourisX souris(px.x.affichage());
    // The drags below are given in page points, taken from point_page.
    ASSERT_TRUE(souris.trouver_fenetre("Pixomare", 1100, 740));

    // A rectangle from (200, 150) to (500, 350) of the picture.
    px.js(PRINCIPALE, cliquer("annotation-outil-rectangle"));
    // Before the turn the oriented width is still 1280.
    souris.glisser(point_page(px, 200, 150, 1280), point_page(px, 500, 350, 1280));
    ASSERT_TRUE(px.attendre(
        PRINCIPALE, "return document.querySelector('[data-testid=\"annotation-annuler\"]')?.disabled === false;"))
        << "no shape was drawn";

    // A quarter turn: the picture is 800 x 1280, the rectangle near (450, 200)-(650, 500).
    px.js(PRINCIPALE, cliquer("reedition-pivoter"));
    // Only once the canvas is 800 wide has the turn happened, so the crop below is traced in
    // turned coordinates.
    ASSERT_TRUE(px.attendre(PRINCIPALE,
                            "return document.querySelector('[data-testid=\"annotation-canevas\"]')?.width === 800;"));

    // A crop traced around it.
    px.js(PRINCIPALE, cliquer("reedition-recadrer"));
    ASSERT_TRUE(px.attendre(PRINCIPALE, "return !!document.querySelector('[data-testid=\"recadrage-cadre\"]');"));
    // In the 800-wide turned picture, (400, 100) to (700, 600) gives a crop of 300 × 500, the
    // values checked after saving.
    souris.glisser(point_page(px, 400, 100, 800), point_page(px, 700, 600, 800));
    // The corner handle only appears once a crop frame exists; on failure the frame's recorded
    // crop is printed.
    ASSERT_TRUE(px.attendre(PRINCIPALE, "return !!document.querySelector('[data-testid=\"recadrage-poignee-se\"]');"))
        << px.js(PRINCIPALE, "return document.querySelector('[data-testid=\"recadrage-cadre\"]')?.dataset.recadrage;")
               .dump();
    const auto instantane = px.c->capturer(PRINCIPALE);
    ASSERT_TRUE(instantane.has_value()) << instantane.error();
    test::garder_artefact("principale-reedition.png", *instantane);

    // The editor closing is the sign that saving finished; on failure the editor's error text and
    // the program's stderr are printed.
    px.js(PRINCIPALE, cliquer("reedition-enregistrer"));
    ASSERT_TRUE(px.attendre(PRINCIPALE, "return !document.querySelector('[data-testid=\"capture-reedition\"]');", 30s))
        << px.js(PRINCIPALE, "return document.querySelector('[data-testid=\"reedition-erreur\"]')?.textContent ?? '';")
               .dump()
        << px.diagnostic();

    const Json stockee = capture_stockee(px, id);
    ASSERT_TRUE(stockee.is_object());
    EXPECT_EQ(stockee["orientation"], 1);
    ASSERT_TRUE(stockee["recadrage"].is_object()) << stockee.dump();
    ASSERT_EQ(stockee["formes"].size(), 1u) << stockee.dump();
    const Json& r = stockee["recadrage"];
    const Json& f = stockee["formes"][0];
    EXPECT_EQ(f["type"], "rectangle");
    // Where the pointer put them, within the rounding of one shown pixel (under 2 picture pixels).
    EXPECT_NEAR(r["x"].get<double>(), 400, 3);
    EXPECT_NEAR(r["y"].get<double>(), 100, 3);
    EXPECT_NEAR(r["largeur"].get<double>(), 300, 4);
    EXPECT_NEAR(r["hauteur"].get<double>(), 500, 4);
    // The quarter turn maps the drawn (200, 150)-(500, 350) in 1280 × 800 to x from 800 − 350 =
    // 450 to 800 − 150 = 650 and y from 200 to 500, so a 200 × 300 box at (450, 200).
    EXPECT_NEAR(f["x"].get<double>(), 450, 3);
    EXPECT_NEAR(f["y"].get<double>(), 200, 3);
    EXPECT_NEAR(f["largeur"].get<double>(), 200, 4);
    EXPECT_NEAR(f["hauteur"].get<double>(), 300, 4);

    // The stored rendered picture: the crop's size, the rectangle where it was drawn.
    const auto octets = lire_fichier(stockee["rendu"]);
    // The second argument is a size bound of 64 << 20 bytes passed to the decoder.
    const auto rendu = decoder_png(octets, 64u << 20);
    ASSERT_TRUE(rendu.has_value()) << rendu.error();
    ASSERT_EQ(rendu->largeur, r["largeur"].get<uint32_t>());
    ASSERT_EQ(rendu->hauteur, r["hauteur"].get<uint32_t>());
    // The shape's place inside the cropped picture: 450 − 400 = 50 across, 200 − 100 = 100 down.
    const double gauche = f["x"].get<double>() - r["x"].get<double>();
    const double haut = f["y"].get<double>() - r["y"].get<double>();
    const double largeur = f["largeur"].get<double>();
    const double hauteur = f["hauteur"].get<double>();
    // Coordinates are truncated to whole pixels; the bottom edge at y = 100 + 300 = 400 still lies
    // inside the 500-high render.
    auto pixel = [&](double x, double y) {
        return &rendu->pixels[4 * (static_cast<size_t>(y) * rendu->largeur + static_cast<size_t>(x))];
    };
    // Edges allow 40 per channel off this red, plain areas only 4 off FOND.
    const uint8_t rouge[3] = {0xff, 0x3b, 0x30};
    EXPECT_TRUE(proche(pixel(gauche + largeur / 2, haut), rouge, 40)) << "top edge";
    EXPECT_TRUE(proche(pixel(gauche, haut + hauteur / 2), rouge, 40)) << "left edge";
    EXPECT_TRUE(proche(pixel(gauche + largeur / 2, haut + hauteur), rouge, 40)) << "bottom edge";
    EXPECT_TRUE(proche(pixel(gauche + largeur / 2, haut + hauteur / 2), FOND, 4)) << "inside";
    // (5, 5) is inside the crop but far from the rectangle.
    EXPECT_TRUE(proche(pixel(5, 5), FOND, 4)) << "outside";

    // The card shows the new thumbnail, at the new version.
    EXPECT_NE(lire_fichier(stockee["vignette"]), vignette_avant);
    // The card must point at a new image address and have it fully loaded with a real width.
    EXPECT_TRUE(px.attendre(PRINCIPALE,
                            "const i = document.querySelector('[data-testid=\"capture-carte\"] img');"
                            "return !!i && i.src !== " +
                                Json(src_avant).dump() + " && i.complete && i.naturalWidth > 0;"))
        << src_avant;
}
