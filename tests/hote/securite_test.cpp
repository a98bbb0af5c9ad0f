// Who may call and where a window may go: only our pages, in our windows;
// the camera for the camera bubble only; window moves and the
// confirmation box for the windows allowed them.
#include <fstream>

#include "hote/essai.hpp"

using namespace pixomare;
using test::HoteEssai;
namespace fs = std::filesystem;

namespace {

// A page of another origin (served by the asset scheme, which sends no
// policy) that tries the channel and reports to its parent.
const char* PAGE_ETRANGERE = R"(<!doctype html><meta charset="utf-8"><script>
(async () => {
  const r = { pont: typeof window.__PIXOMARE__ };
  try {
    const canal = window.webkit.messageHandlers.pixomare;
    r.reponse = await canal.postMessage(JSON.stringify({ genre: 'invoke', nom: 'captures_noter', args: { cible: null, nom: 'essai://etranger', charge: 1 } }));
  } catch (e) {
    r.exception = String(e);
  }
  (window.parent === window ? console : window.parent).postMessage(JSON.stringify(r), '*');
})();
</script>)";

// How many navigations the main window's policy has stopped.
int refusees(HoteEssai& h) {
    // When h.c is null this returns -1 without recording a failure. A failed count records a
    // failure and also gives -1.
    if (!h.c) return -1;
    auto n = h.c->navigations_refusees("principale");
    EXPECT_TRUE(n) << n.error();
    return n ? *n : -1;
}

}  // namespace

TEST(Securite, LaNavigationAilleursEtLesNouvellesFenetresSontRefusees) {
    HoteEssai h({"principale=essai.html"});
    const fs::path dossier = h.d / "pages";
    fs::create_directories(dossier);
    std::ofstream(dossier / "etrangere.html") << PAGE_ETRANGERE;
    EXPECT_EQ(h.appeler("principale", "captures_dossier", {{"dossier", dossier.string()}}), (Json{{"ok", nullptr}}));

    // window.open must return null, so no new window is made. window.marque tags the current
    // document; finding it again after each attempt shows the page was never replaced.
    EXPECT_EQ(h.js("principale", "window.marque = 'avant'; return window.open('pixomare://app/autre.html') === null;"),
              Json(true));
    // Three targets: the foreign page through the asset scheme, an https site and a data: URL.
    for (const std::string& cible : {"asset://localhost" + (dossier / "etrangere.html").string(),
                                     std::string("https://exemple.invalid/"), std::string("data:text/html,<p>x</p>")}) {
        // A refused navigation leaves no trace: the page is checked once the
        // host has refused it, then a permitted navigation proves the policy
        // still runs.
        const int avant = refusees(h);
        // Assigning location.href only starts the navigation, so the script returns true before
        // the host has decided anything.
        EXPECT_EQ(h.js("principale", "location.href = " + Json(cible).dump() + "; return true;"), Json(true));
        // Waiting for the refusal count to rise above the value read before the attempt means the
        // check below runs after the refusal, not before it. ASSERT ends the test when no refusal
        // is ever counted.
        ASSERT_TRUE(test::attendre_que([&] { return refusees(h) > avant; })) << cible;
        EXPECT_EQ(h.js("principale", "return [location.href, window.marque];"),
                  Json::array({"pixomare://app/essai.html", "avant"}))
            << cible;
    }
    // A relative navigation inside the app origin must still succeed. The wait ends only when the
    // pathname is /autre.html and the new page has defined window.essai.
    h.js("principale", "location.href = 'autre.html'; return true;");
    EXPECT_TRUE(h.attendre("principale", "return location.pathname === '/autre.html' && !!window.essai;"));
}

TEST(Securite, UnCadreDUneAutreOrigineNeSeChargePasMemeSiLaPolitiqueLePermet) {
    // frame-src opened to the asset scheme for this test only: the window's
    // navigation rule must stop the frame by itself.
    HoteEssai h({"principale=essai.html"}, {"--cadres-asset"});
    const fs::path dossier = h.d / "pages";
    fs::create_directories(dossier);
    std::ofstream(dossier / "etrangere.html") << PAGE_ETRANGERE;
    // Selecting the pages folder lets the asset scheme serve etrangere.html, so only the
    // navigation rule stands between the frame and its script.
    EXPECT_EQ(h.appeler("principale", "captures_dossier", {{"dossier", dossier.string()}}), (Json{{"ok", nullptr}}));
    // This listener would catch the broadcast that the foreign page's captures_noter call, with
    // charge 1, would cause.
    EXPECT_EQ(h.js("principale",
                   "window.recus = []; await window.__PIXOMARE__.listen('essai://etranger', (e) => recus.push(e)); "
                   "return true;"),
              Json(true));

    // The foreign page posts its report to the parent whether its call succeeds or throws. An
    // empty window.messages therefore means its script never ran at all.
    const auto r = h.js("principale", R"(
        window.messages = [];
        window.addEventListener('message', (e) => window.messages.push(e.data));
        const cadre = document.createElement('iframe');
        cadre.src = 'asset://localhost' + )" +
                                          Json((dossier / "etrangere.html").string()).dump() + R"(;
        document.body.appendChild(cadre);
        return true;)");
    EXPECT_EQ(r, Json(true));
    // This host is fresh and has made no other navigation, so any refusal counted is the frame's.
    ASSERT_TRUE(test::attendre_que([&] { return refusees(h) > 0; }));
    // Both values are read only after the refusal, so the blank frame is the final state, not a
    // frame still loading.
    EXPECT_EQ(h.js("principale",
                   "return [document.querySelector('iframe').contentWindow.location.href, window.messages.length];"),
              Json::array({"about:blank", 0}))
        << "the frame stays blank and never runs";

    // Had the frame's call run, its broadcast would come before this one.
    EXPECT_EQ(
        h.appeler("principale", "captures_noter", {{"cible", nullptr}, {"nom", "essai://etranger"}, {"charge", 2}}),
        (Json{{"ok", nullptr}}));
    // Waiting for the first delivery, then finding payloads [2] only, shows that no charge 1
    // broadcast came before it.
    EXPECT_TRUE(h.attendre("principale", "return window.recus.length > 0;"));
    EXPECT_EQ(h.js("principale", "return window.recus.map((e) => e.payload);"), Json::array({2}));
}

TEST(Securite, LaCameraPourLaBulleSeulement) {
    HoteEssai h({"principale=essai.html", "video-camera=essai.html"});
    const std::string demander = R"(
        try {
          const flux = await navigator.mediaDevices.getUserMedia(CONTRAINTES);
          const n = flux.getVideoTracks().length;
          flux.getTracks().forEach((p) => p.stop());
          return n;
        } catch (e) { return e.name; })";
    // avec replaces the placeholder with the given constraints. 11 is the length of "CONTRAINTES".
    // Tracks are stopped before returning, so each request starts with no stream left open.
    auto avec = [&](const std::string& contraintes) {
        std::string s = demander;
        s.replace(s.find("CONTRAINTES"), 11, contraintes);
        return s;
    };
    // Only the video-camera window gets a track, and only for video alone. Asking for audio as
    // well is refused even there, and so is display capture. When getDisplayMedia is absent, the
    // script reports it as refused.
    EXPECT_EQ(h.js("video-camera", avec("{ video: true }")), Json(1));
    EXPECT_EQ(h.js("principale", avec("{ video: true }")), Json("NotAllowedError"));
    EXPECT_EQ(h.js("video-camera", avec("{ video: true, audio: true }")), Json("NotAllowedError"));
    EXPECT_EQ(h.js("video-camera",
                   "return navigator.mediaDevices.getDisplayMedia ? (await navigator.mediaDevices.getDisplayMedia({ "
                   "video: true }).then(() => 'accordé', (e) => e.name)) : 'NotAllowedError';"),
              Json("NotAllowedError"));
}

TEST(Securite, DeplacementEtConfirmationSelonLaFenetre) {
    HoteEssai h(
        {"principale=essai.html", "capture-selection=essai.html", "vignettes=essai.html", "epingle-7=essai.html"});
    // Any resolved value, undefined included, comes back as { ok: value or null }. A rejection
    // comes back as { erreur: reason }, so resolving and rejecting compare differently.
    auto deplacer = [&](const std::string& label) {
        return h.js(label,
                    "try { return { ok: await window.__PIXOMARE__.demarrerDeplacement() ?? null }; } catch (e) { "
                    "return { erreur: e }; }");
    };
    EXPECT_EQ(deplacer("capture-selection"),
              (Json{{"erreur", "La fenêtre « capture-selection » ne peut pas être déplacée."}}));
    EXPECT_EQ(deplacer("vignettes"), (Json{{"erreur", "La fenêtre « vignettes » ne peut pas être déplacée."}}));
    // epingle-7 passes the window check and fails only at the next step, for lack of a mouse
    // press.
    EXPECT_EQ(deplacer("epingle-7"), (Json{{"erreur", "Aucun appui de souris à suivre pour déplacer la fenêtre."}}))
        << "allowed, but with no press to follow";

    const std::string options = R"({ titre: 'Pixomare', genre: 'avertissement', ok: 'Confirmer', annuler: 'Annuler' })";
    // These three windows are refused the box by name, even with the full options object.
    for (const char* label : {"vignettes", "capture-selection", "epingle-7"})
        EXPECT_EQ(h.js(label, "try { return await window.__PIXOMARE__.confirmer('Supprimer ?', " + options +
                                  "); } catch (e) { return e; }"),
                  Json("La fenêtre « " + std::string(label) + " » ne peut pas ouvrir de boîte de confirmation."))
            << label;
    // principale passes the window check. Given only titre, unlike the full options above, its
    // request is reported unreadable.
    EXPECT_EQ(h.js("principale",
                   "try { return await window.__PIXOMARE__.confirmer('Supprimer ?', { titre: 'Pixomare' }); } catch "
                   "(e) { return e; }"),
              Json("Demande de confirmation illisible."));
}

TEST(Securite, LaPolitiqueEnvoyeeEstCelleDuContrat) {
    HoteEssai h({"principale=essai.html"});
    std::ifstream f(fs::path(PIXOMARE_SOURCES) / "contrat" / "contrat.json");
    const auto contrat = Json::parse(f);
    const std::string media = h.js("principale", "return window.__PIXOMARE__.urlAsset('/a/v.mp4');").get<std::string>();
    const std::string origine_media = media.substr(0, media.find('/', std::string("http://").size()));
    std::string attendue;
    // Directives are joined with "; " in the order items() yields them. media-src alone gets the
    // media origin appended after its sources.
    for (const auto& [directive, sources] : contrat["csp"].items()) {
        if (!attendue.empty()) attendue += "; ";
        attendue +=
            directive + " " + sources.get<std::string>() + (directive == "media-src" ? " " + origine_media : "");
    }
    // These checks guard the contract file itself: without them, a contract that lost these
    // directives would still match the header.
    EXPECT_NE(attendue.find("form-action 'none'"), std::string::npos);
    EXPECT_NE(attendue.find("frame-ancestors 'none'"), std::string::npos);
    // The header is read by fetching the page's own URL, so it is the one the host actually sends.
    EXPECT_EQ(h.js("principale", "return (await fetch(location.href)).headers.get('content-security-policy');"),
              Json(attendue));
}
