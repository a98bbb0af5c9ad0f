// The pages' command channel, from a real page: JSON both ways, the caller's
// label, error texts, raw bytes and many calls at once.
#include <cstdio>

#include "hote/essai.hpp"

using namespace pixomare;
using test::HoteEssai;

TEST(CanalCommandes, AllerRetourJsonAvecLeLabelEtLesErreursInchangees) {
    HoteEssai h({"principale=essai.html", "pastille=essai.html"});
    const Json args = {
        {"texte", "é « » 🙂 \"x\" \\ \n"},    {"n", 12}, {"f", 1.5}, {"neg", -3}, {"liste", {1, nullptr, true}},
        {"objet", {{"a", {{"b", Json::array()}}}}}};
    // The host echoes the calling page's label and the arguments unchanged, including non-ASCII
    // text, escapes, null and nested objects.
    EXPECT_EQ(h.appeler("principale", "captures_lister", args),
              (Json{{"ok", {{"label", "principale"}, {"args", args}}}}));
    EXPECT_EQ(h.appeler("pastille", "captures_lister", Json::object())["ok"]["label"], "pastille");
    EXPECT_EQ(h.appeler("pastille", "captures_selection_arreter", Json::object()),
              (Json{{"ok", {{"label", "pastille"}, {"synchrone", true}}}}))
        << "a synchronous command answers on the main thread";

    const std::string texte = "Échec « spécial » : \"guillemets\" \\ et\nligne 🙂";
    // A failing command rejects with its error text itself, a string, not an Error object.
    EXPECT_EQ(h.js("principale", "try { await window.__PIXOMARE__.invoke('captures_supprimer', { texte: " +
                                     Json(texte).dump() + " }); return null; } catch (e) { return [typeof e, e]; }"),
              Json::array({"string", texte}));
    // A missing argument reports the command's name and the argument's name.
    EXPECT_EQ(h.appeler("principale", "captures_supprimer", Json::object()),
              (Json{{"erreur", "Argument « texte » de la commande captures_supprimer illisible : clé absente"}}));

    // Command names match exactly: case, trailing spaces and unknown names all get the "not
    // available" message.
    for (const std::string nom : {"Captures_lister", "captures_lister ", "video_gif", "inconnue"})
        EXPECT_EQ(h.appeler("principale", nom, Json::object()),
                  (Json{{"erreur", "La commande " + nom + " n'est pas disponible dans cette version."}}))
            << nom;
}

TEST(CanalCommandes, OctetsBrutsEnArrayBufferDeLongueurExacte) {
    HoteEssai h({"principale=essai.html"});
    // Sizes from empty to just over three megabytes. Byte i must equal (i*7+3)&255; for example
    // i=1 gives 10 and i=40 gives 27.
    for (const int taille : {0, 1, 908, 3'000'001}) {
        const auto r =
            h.js("principale",
                 "const b = await window.__PIXOMARE__.invoke('captures_selection_loupe', { taille: " +
                     std::to_string(taille) +
                     " });\n"
                     "const u = new Uint8Array(b);\n"
                     "let justes = true;\n"
                     "for (let i = 0; i < u.length; i++) if (u[i] !== ((i * 7 + 3) & 255)) { justes = false; break; }\n"
                     "return [b instanceof ArrayBuffer, b.byteLength, justes];");
        EXPECT_EQ(r, Json::array({true, taille, true})) << taille;
    }
}

TEST(CanalCommandes, DeuxCentsAppelsEnVolReviennentChacunASonAppelant) {
    HoteEssai h({"principale=essai.html"});
    // One call in ten fails: every promise still settles with its own answer.
    const auto r = h.js("principale", R"(
        const appels = Array.from({ length: 200 }, (_, i) =>
          i % 10 === 0
            ? window.__PIXOMARE__.invoke('captures_supprimer', { texte: 'échec ' + i }).then(() => 'résolu', (e) => e)
            : window.__PIXOMARE__.invoke('captures_lister', { i }).then((x) => x.args.i));
        const r = await Promise.all(appels);
        return r.every((x, i) => (i % 10 === 0 ? x === 'échec ' + i : x === i));)");
    EXPECT_EQ(r, Json(true));
}

TEST(CanalCommandes, CinqCentsAppelsEnVolTiennentDansLaBorneDesReservoirs) {
    HoteEssai h({"principale=essai.html"});
    // Each call does blocking work and stays until the task pool is full:
    // the threads are counted (/proc/self/task, in the host) while they
    // are all in flight.
    const Json avant = h.appeler("principale", "captures_modifier", Json::object())["ok"];
    const auto r = h.js("principale", R"(
        const appels = Array.from({ length: 500 }, () =>
          window.__PIXOMARE__.invoke('captures_renommer', { total: 500 }).then(() => true, (e) => e));
        const r = await Promise.all(appels);
        return r.filter((x) => x !== true);)");
    EXPECT_EQ(r, Json::array()) << "every call answers";
    const Json pendant = h.appeler("principale", "captures_modifier", Json::object())["ok"];
    const int borne = pendant["borne"].get<int>();
    std::printf("fils : %d hors réservoirs avant, pic %d pendant (%d dans les réservoirs, borne %d)\n",
                avant["hors_reservoirs"].get<int>(), pendant["pic_fils"].get<int>(),
                pendant["pic_reservoirs"].get<int>(), borne);
    // The pool threads' peak stays within the task pool's bound.
    EXPECT_LE(pendant["pic_reservoirs"].get<int>(), pendant["borne_taches"].get<int>())
        << "commands hold task threads only, within the task pool's bound";
    // The total peak stays within the threads seen outside the pools before, plus the bound.
    EXPECT_LE(pendant["pic_fils"].get<int>(), avant["hors_reservoirs"].get<int>() + borne);
}

TEST(CanalCommandes, LeScriptDeLaPageNAAucunCanalVersLeCoeur) {
    HoteEssai h({"principale=essai.html"});
    // The channel and the window's token live in the bridge's own world:
    // page script can only go through window.__PIXOMARE__.
    EXPECT_EQ(h.js("principale",
                   "return typeof (window.webkit && window.webkit.messageHandlers && "
                   "window.webkit.messageHandlers.pixomare);"),
              Json("undefined"));
}
