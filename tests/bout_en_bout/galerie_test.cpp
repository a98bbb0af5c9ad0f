// The real program under a private X server, driven through its control
// channel: captures taken by command reach the gallery, search narrows it,
// a rename survives the main window being closed and opened again.
#include "bout_en_bout/programme.hpp"
#include "plateforme/png.hpp"

using namespace pixomare;
using namespace std::chrono_literals;
using test::PASTILLE;
using test::Pixomare;
using test::PRINCIPALE;
using test::saisir;

namespace {

// The ids of the cards shown, in order.
const std::string IDS_CARTES =
    "[...document.querySelectorAll('[data-testid=\"capture-carte\"]')].map((c) => Number(c.dataset.id))";

std::string cartes_sont(const std::vector<int64_t>& ids) {
    return "return JSON.stringify(" + IDS_CARTES + ") === " + Json(Json(ids).dump()).dump() + ";";
}

// Every card's thumbnail has arrived through the asset protocol and decoded.
const std::string VIGNETTES_CHARGEES =
    "const imgs = [...document.querySelectorAll('[data-testid=\"capture-carte\"] img')];"
    "return imgs.length > 0 && imgs.every((i) => i.complete && i.naturalWidth > 0 && i.src.startsWith('asset:'));";

std::string titre_de_la_carte(int64_t id) {
    return "document.querySelector('[data-testid=\"capture-carte\"][data-id=\"" + std::to_string(id) +
           "\"] button span')?.textContent";
}

}  // namespace

TEST(BoutEnBout, GalerieRechercheEtRenommageSurLeVraiProgramme) {
    Pixomare px;
    ASSERT_TRUE(px.c);
    ASSERT_TRUE(px.attendre(PASTILLE, "return !!window.__PIXOMARE__ && document.readyState === 'complete';", 30s))
        << px.diagnostic();

    px.reponse(PASTILLE, "principale_ouvrir", {{"section", "galerie"}});
    ASSERT_TRUE(
        px.attendre(PRINCIPALE, "return !!document.querySelector('[data-testid=\"captures-recherche\"]');", 30s))
        << px.diagnostic();

    // Three whole-screen captures, each with its own note.
    const std::vector<std::string> notes = {"facture orange", "ticket bleu", "rapport vert"};
    std::vector<int64_t> ids;
    for (const auto& note : notes) {
        const Json capture = px.reponse(PRINCIPALE, "captures_ecran_entier");
        ASSERT_TRUE(capture.is_object() && capture.contains("id")) << capture.dump() << "\n" << px.diagnostic();
        ids.push_back(capture["id"].get<int64_t>());
        px.reponse(PRINCIPALE, "captures_noter", {{"id", ids.back()}, {"note", note}});
    }
    ASSERT_LT(ids[0], ids[1]);
    ASSERT_LT(ids[1], ids[2]);

    // Newest first, with their thumbnails.
    EXPECT_TRUE(px.attendre(PRINCIPALE, cartes_sont({ids[2], ids[1], ids[0]})))
        << px.js(PRINCIPALE, "return " + IDS_CARTES + ";").dump();
    EXPECT_TRUE(px.attendre(PRINCIPALE, VIGNETTES_CHARGEES)) << px.diagnostic();
    EXPECT_EQ(px.js(PRINCIPALE, "return document.querySelector('[data-testid=\"captures-compteur\"]')?.textContent;"),
              Json("3 captures"));

    // A word of one note leaves that capture alone; clearing brings all back.
    px.js(PRINCIPALE, saisir("captures-recherche", "  ticket "));
    EXPECT_TRUE(px.attendre(PRINCIPALE, cartes_sont({ids[1]})))
        << px.js(PRINCIPALE, "return " + IDS_CARTES + ";").dump();
    px.js(PRINCIPALE, saisir("captures-recherche", ""));
    EXPECT_TRUE(px.attendre(PRINCIPALE, cartes_sont({ids[2], ids[1], ids[0]})));

    // Rename in the sheet, committed by Enter as a user does.
    px.js(PRINCIPALE, "window.location.hash = '#capture-" + std::to_string(ids[1]) + "';");
    ASSERT_TRUE(px.attendre(PRINCIPALE, "return !!document.querySelector('[data-testid=\"capture-titre\"]');"));
    const std::string nouveau = "Ticket de caisse « mars »";
    px.js(PRINCIPALE, saisir("capture-titre", nouveau) +
                          "champ.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));");
    EXPECT_TRUE(px.attendre(PRINCIPALE,
                            "const l = await window.__PIXOMARE__.invoke('captures_lister', {});"
                            "return l.find((c) => c.id === " +
                                std::to_string(ids[1]) + ")?.fenetre === " + Json(nouveau).dump() + ";"))
        << px.diagnostic();

    // Closed and opened again, the window shows the stored title.
    ASSERT_TRUE(px.c->fermer(PRINCIPALE).has_value());
    EXPECT_TRUE(test::attendre_que([&] {
        auto r = px.c->executer(PRINCIPALE, "return 1;");
        return !r && r.error().find("introuvable") != std::string::npos;
    })) << "the main window is still there";
    px.reponse(PASTILLE, "principale_ouvrir", {{"section", "galerie"}});
    ASSERT_TRUE(px.attendre(PRINCIPALE, cartes_sont({ids[2], ids[1], ids[0]}), 30s)) << px.diagnostic();
    EXPECT_TRUE(px.attendre(PRINCIPALE, "return " + titre_de_la_carte(ids[1]) + " === " + Json(nouveau).dump() + ";"))
        << px.js(PRINCIPALE, "return " + titre_de_la_carte(ids[1]) + ";").dump();
    EXPECT_TRUE(px.attendre(PRINCIPALE, VIGNETTES_CHARGEES));

    // The snapshot a reviewer looks at.
    const auto png = px.c->capturer(PRINCIPALE);
    ASSERT_TRUE(png.has_value()) << png.error();
    const auto image = decoder_png(*png, 64u << 20);
    ASSERT_TRUE(image.has_value()) << image.error();
    EXPECT_EQ(image->largeur, 1100u);
    EXPECT_EQ(image->hauteur, 740u);
    test::garder_artefact("principale-galerie.png", *png);
}
