// The scrolling capture on the real program under a private X server: a
// real scrollable GTK window under the overlay, a zone traced with real X
// input, the wheel injected by the program, the stitched capture compared
// with the whole document.
#include <fstream>

#include "bout_en_bout/programme.hpp"
#include "plateforme/png.hpp"

// GoogleTest before Xlib, whose macros (None, Bool) break its headers.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

using namespace pixomare;
using namespace pixomare::test;

namespace {

// The window's place and size, and the document's length.
constexpr int FX = 100, FY = 100, FL = 480, FH = 400, LONGUEUR = 1500;
// The zone traced: 10 pixels inside the window on every side.
constexpr int MARGE = 10;

ImageRgba lire_png(const std::filesystem::path& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    std::vector<uint8_t> o((std::istreambuf_iterator<char>(f)), {});
    auto i = decoder_png(o, UINT64_MAX);
    EXPECT_TRUE(i) << chemin << ": " << (i ? "" : i.error());
    return i ? std::move(*i) : ImageRgba{};
}

void garder(const std::string& nom, const ImageRgba& image) {
    auto png = encoder_png(image);
    ASSERT_TRUE(png) << png.error();
    garder_artefact(nom, *png);
}

}  // namespace

TEST(BoutEnBoutDefilante, FenetreGtkDefileeVersLeBasEtRecolleeEnEntier) {
    Pixomare px;
    ASSERT_TRUE(px.c);
    ASSERT_TRUE(px.attendre(PASTILLE, "return !!window.__PIXOMARE__ && document.readyState === 'complete';", 30s))
        << px.diagnostic();
    ClientX client(px.x.affichage());

    const auto fichier_document = px.d / "document.png";
    Processus fenetre(PIXOMARE_FENETRE_DEFILANTE,
                      {std::to_string(FX), std::to_string(FY), std::to_string(FL), std::to_string(FH),
                       std::to_string(LONGUEUR), fichier_document.string()},
                      {{"DISPLAY", px.x.affichage()}, {"GDK_SCALE", "1"}}, px.d / "fenetre");
    ASSERT_TRUE(attendre_que([&] { return fenetre.sortie_standard().find("pret") != std::string::npos; }, 30s))
        << fenetre.sortie_erreur();
    const ImageRgba document = lire_png(fichier_document);
    ASSERT_EQ(document.hauteur, static_cast<uint32_t>(LONGUEUR));
    // The window shows the top of the document where it was asked to.
    ASSERT_TRUE(attendre_que([&] {
        return pixels_differents(lire_ecran(client.affichage(), FX, FY, FL, FH), decouper(document, 0, 0, FL, FH)) == 0;
    })) << fenetre.sortie_erreur();

    auto outil = [&](const std::vector<std::string>& args) {
        static int n = 0;
        Processus o("/usr/bin/xdotool", args, {{"DISPLAY", px.x.affichage()}},
                    px.d / ("xdotool-" + std::to_string(++n)));
        EXPECT_EQ(o.attendre(20s), 0) << o.sortie_erreur();
    };
    ASSERT_TRUE(px.c->choisir_menu("zone"));
    ASSERT_TRUE(px.selection_prete()) << px.diagnostic();
    const int x0 = FX + MARGE, y0 = FY + MARGE, x1 = FX + FL - MARGE, y1 = FY + FH - MARGE;
    outil({"mousemove", std::to_string(x0), std::to_string(y0), "mousedown", "1", "mousemove",
           std::to_string((x0 + x1) / 2), std::to_string((y0 + y1) / 2), "mousemove", std::to_string(x1),
           std::to_string(y1), "mouseup", "1"});
    ASSERT_TRUE(px.attendre(
        SELECTION, "return document.querySelector('[data-testid=\"selection-gardee\"]')?.dataset.gardee === 'true';"))
        << px.diagnostic();
    ASSERT_EQ(px.js(SELECTION,
                    "const b = document.querySelector('[data-testid=\"selection-defiler\"]');"
                    "if (!b || b.disabled) return false; b.click(); return true;"),
              Json(true));

    // Mid-run: the window scrolls live through the hole, with the progress
    // above the zone.
    ASSERT_TRUE(px.attendre(
        SELECTION, "return Number(document.querySelector('[data-testid=\"selection-defile\"]')?.dataset.vues) >= 4;",
        30s))
        << px.diagnostic() << "\nfenêtre :\n"
        << fenetre.sortie_standard();
    garder("defilante-en-cours.png", lire_ecran(client.affichage(), 0, 0, 1280, 800));

    ASSERT_TRUE(attendre_que(
        [&] {
            auto r = px.c->executer(SELECTION, "return 1;");
            return !r && r.error().find("introuvable") != std::string::npos;
        },
        90s))
        << px.diagnostic();

    const Json liste = px.js(PASTILLE, "return await window.__PIXOMARE__.invoke('captures_lister', {});");
    ASSERT_TRUE(liste.is_array() && liste.size() == 1) << liste.dump() << "\n" << px.diagnostic();
    const ImageRgba recollee = lire_png(liste[0]["origine"].get<std::string>());
    garder("defilante-recollee.png", recollee);
    // The whole document under the zone, from its first row to its last.
    const ImageRgba attendue = decouper(document, MARGE, MARGE, FL - 2 * MARGE, LONGUEUR - 2 * MARGE);
    EXPECT_EQ(recollee.largeur, attendue.largeur);
    ASSERT_EQ(recollee.hauteur, attendue.hauteur) << px.diagnostic();
    EXPECT_EQ(pixels_differents(recollee, attendue), 0u);
    EXPECT_EQ(liste[0]["largeur"], FL - 2 * MARGE);
    EXPECT_EQ(liste[0]["hauteur"], LONGUEUR - 2 * MARGE);

    fenetre.signaler(SIGTERM);
    fenetre.attendre(10s);
}
