// The real program under a private X server, driven through its control
// channel: captures taken by command reach the gallery, search narrows it,
// a rename survives the main window being closed and opened again.
#include <signal.h>

#include <fstream>

#include "outils/pilote.hpp"
#include "outils/xvfb.hpp"
#include "plateforme/png.hpp"

using namespace pixomare;
using namespace std::chrono_literals;

namespace {

constexpr const char* PRINCIPALE = "principale";
constexpr const char* PASTILLE = "pastille";

struct Pixomare : test::Pilote {
    test::XvfbPrive x{"1280x800x24"};

    Pixomare() {
        // Something to see in the captures.
        test::ClientX(x.affichage()).poser_fond(test::motif_test(1280, 800));
        const std::map<std::string, std::optional<std::string>> env = {
            {"DISPLAY", x.affichage()},
            {"HOME", (d / "maison").string()},
            {"XDG_RUNTIME_DIR", d.chemin().string()},
            {"XDG_DATA_HOME", (d / "donnees").string()},
            {"XDG_CONFIG_HOME", (d / "config").string()},
            {"PIXOMARE_INSTANCE", std::nullopt}};
        std::filesystem::create_directories(d / "maison");
        p = std::make_unique<test::Processus>(PIXOMARE_BINAIRE, std::vector<std::string>{}, env, d / "pixomare");
        connecter(d / "fr.talvene.pixomare.controle");
    }

    // Stopped while its X server still runs.
    ~Pixomare() {
        c.reset();
        p->signaler(SIGTERM);
        p->attendre(20s);
    }

    std::string diagnostic() const { return p->sortie_erreur(); }

    // A command's answer; a rejection fails the test.
    Json reponse(const std::string& label, const std::string& nom, const Json& args = Json::object()) {
        const Json r = appeler(label, nom, args);
        EXPECT_FALSE(r.contains("erreur")) << nom << ": " << r.dump();
        return r.value("ok", Json());
    }
};

// Types into a React-controlled field the way the browser does: the native
// value setter, then an input event.
std::string saisir(const std::string& testid, const std::string& valeur) {
    return "const champ = document.querySelector('[data-testid=\"" + testid + "\"]');"
           "if (!champ) throw new Error('champ absent : " + testid + "');"
           "champ.focus();"
           "Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(champ, " + Json(valeur).dump() + ");"
           "champ.dispatchEvent(new Event('input', { bubbles: true }));";
}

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

std::filesystem::path dossier_artefacts() {
    if (const char* d = std::getenv("PIXOMARE_ARTEFACTS"); d && *d) return d;
    return PIXOMARE_ARTEFACTS;
}

}  // namespace

TEST(BoutEnBout, GalerieRechercheEtRenommageSurLeVraiProgramme) {
    Pixomare px;
    ASSERT_TRUE(px.c);
    ASSERT_TRUE(px.attendre(PASTILLE, "return !!window.__PIXOMARE__ && document.readyState === 'complete';", 30s))
        << px.diagnostic();

    px.reponse(PASTILLE, "principale_ouvrir", {{"section", "galerie"}});
    ASSERT_TRUE(px.attendre(PRINCIPALE, "return !!document.querySelector('[data-testid=\"captures-recherche\"]');", 30s))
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
    EXPECT_TRUE(px.attendre(PRINCIPALE, cartes_sont({ids[1]}))) << px.js(PRINCIPALE, "return " + IDS_CARTES + ";").dump();
    px.js(PRINCIPALE, saisir("captures-recherche", ""));
    EXPECT_TRUE(px.attendre(PRINCIPALE, cartes_sont({ids[2], ids[1], ids[0]})));

    // Rename in the sheet, committed by Enter as a user does.
    px.js(PRINCIPALE, "window.location.hash = '#capture-" + std::to_string(ids[1]) + "';");
    ASSERT_TRUE(px.attendre(PRINCIPALE, "return !!document.querySelector('[data-testid=\"capture-titre\"]');"));
    const std::string nouveau = "Ticket de caisse « mars »";
    px.js(PRINCIPALE, saisir("capture-titre", nouveau) +
                          "champ.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));");
    EXPECT_TRUE(px.attendre(PRINCIPALE, "const l = await window.__PIXOMARE__.invoke('captures_lister', {});"
                                        "return l.find((c) => c.id === " + std::to_string(ids[1]) + ")?.fenetre === " +
                                            Json(nouveau).dump() + ";"))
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
    std::filesystem::create_directories(dossier_artefacts());
    std::ofstream(dossier_artefacts() / "principale-galerie.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}
