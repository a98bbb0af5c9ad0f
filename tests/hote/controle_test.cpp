// The test-only control channel: script in a window by label, snapshots.
#include <png.h>

#include "hote/essai.hpp"

using namespace pixomare;
using test::HoteEssai;

namespace {

struct Image {
    uint32_t largeur = 0, hauteur = 0;
    std::vector<uint8_t> rgba;
    std::array<uint8_t, 4> pixel(uint32_t x, uint32_t y) const {
        const size_t i = (static_cast<size_t>(y) * largeur + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

std::optional<Image> decoder_png(const std::vector<uint8_t>& octets) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, octets.data(), octets.size())) return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    Image i{image.width, image.height, std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, i.rgba.data(), 0, nullptr)) return std::nullopt;
    return i;
}

}  // namespace

TEST(Controle, ScriptParLabelEtInstantaneDeLaFenetre) {
    HoteEssai h({"principale=autre.html", "pastille=essai.html"});
    EXPECT_EQ(h.js("principale", "return [window.__PIXOMARE__.label, innerWidth, innerHeight];"), Json::array({"principale", 400, 300}));
    EXPECT_EQ(h.js("pastille", "return window.__PIXOMARE__.label;"), Json("pastille"));
    EXPECT_EQ(h.js("principale", "await new Promise((ok) => setTimeout(ok, 10)); return { a: [1, 'deux'] };"),
              (Json{{"a", {1, "deux"}}}));
    EXPECT_EQ(h.js("principale", "return undefined;"), Json());

    auto erreur = h.c->executer("principale", "throw new Error('cassé');");
    ASSERT_FALSE(erreur.has_value());
    EXPECT_NE(erreur.error().find("cassé"), std::string::npos) << erreur.error();
    auto absente = h.c->executer("absente", "return 1;");
    ASSERT_FALSE(absente.has_value());
    EXPECT_EQ(absente.error(), "La fenêtre « absente » est introuvable.");

    // autre.html paints its whole page rgb(0, 128, 255).
    EXPECT_TRUE(h.attendre("principale", "return document.readyState === 'complete';"));
    const auto png = h.c->capturer("principale");
    ASSERT_TRUE(png.has_value()) << png.error();
    const auto image = decoder_png(*png);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->largeur, 400u);
    EXPECT_EQ(image->hauteur, 300u);
    EXPECT_EQ(image->pixel(200, 150), (std::array<uint8_t, 4>{0, 128, 255, 255}));
}
