// The page windows through the Fenetres interface: options, geometry,
// visibility, fragment, closing and the window events.
#include "hote/essai.hpp"

using namespace pixomare;
using test::HoteEssai;

namespace {

// Only the ok field of the reply is kept, as x, y, largeur, hauteur and echelle.
Json geometrie(HoteEssai& h, const std::string& label) {
    return h.fenetre({{"op", "geometrie"}, {"label", label}})["ok"];
}

// Polls for up to 10 seconds until the reported geometry equals attendue exactly, echelle
// included.
bool attendre_geometrie(HoteEssai& h, const std::string& label, const Json& attendue) {
    return test::attendre_que([&] { return geometrie(h, label) == attendue; }, std::chrono::seconds(10));
}

// The names of the events recorded for a window since surveiller was called on it.
Json journal(HoteEssai& h, const std::string& label) { return h.fenetre({{"op", "journal"}, {"label", label}})["ok"]; }

bool contient(const Json& liste, const std::string& e) {
    return std::find(liste.begin(), liste.end(), Json(e)) != liste.end();
}

}  // namespace

TEST(Fenetres, OptionsPositionTailleEtEvenementsDeGeometrie) {
    HoteEssai h({"principale=essai.html"});
    // A borderless, always-on-top, non-focusable, transparent, fixed-size pill kept out of the
    // taskbar, 200 by 150 at (100, 120).
    const Json options = {{"label", "pastille"},
                          {"page", "essai.html"},
                          {"largeur", 200},
                          {"hauteur", 150},
                          {"x", 100},
                          {"y", 120},
                          {"decoree", false},
                          {"au_dessus", true},
                          {"focalisable", false},
                          {"dans_barre_taches", false},
                          {"transparente", true},
                          {"redimensionnable", false}};
    EXPECT_EQ(h.fenetre({{"op", "creer"}, {"options", options}}), (Json{{"ok", nullptr}}));
    // A second creer with a taken label is refused with an error reply.
    EXPECT_EQ(h.fenetre({{"op", "creer"}, {"options", options}}),
              (Json{{"erreur", "La fenêtre « pastille » existe déjà."}}));
    // existe is already true right after creer, before the page has loaded.
    EXPECT_EQ(h.fenetre({{"op", "existe"}, {"label", "pastille"}}), (Json{{"ok", true}}));
    h.attendre_page("pastille");
    EXPECT_EQ(h.js("pastille", "return [window.__PIXOMARE__.label, innerWidth, innerHeight];"),
              Json::array({"pastille", 200, 150}));
    EXPECT_TRUE(attendre_geometrie(h, "pastille",
                                   {{"x", 100}, {"y", 120}, {"largeur", 200}, {"hauteur", 150}, {"echelle", 1.0}}))
        << geometrie(h, "pastille");

    // Recording starts here, so the move and resize below show up in the journal.
    EXPECT_EQ(h.fenetre({{"op", "surveiller"}, {"label", "pastille"}}), (Json{{"ok", nullptr}}));
    // A negative x is kept as is: the reported geometry must read -40 back.
    EXPECT_EQ(h.fenetre({{"op", "placer"}, {"label", "pastille"}, {"x", -40}, {"y", 30}}), (Json{{"ok", nullptr}}));
    EXPECT_TRUE(attendre_geometrie(h, "pastille",
                                   {{"x", -40}, {"y", 30}, {"largeur", 200}, {"hauteur", 150}, {"echelle", 1.0}}))
        << geometrie(h, "pastille");
    // The deplacee event is checked on its own, polled until it shows up in the journal.
    EXPECT_TRUE(test::attendre_que([&] { return contient(journal(h, "pastille"), "deplacee"); }))
        << journal(h, "pastille");

    EXPECT_EQ(h.fenetre({{"op", "redimensionner"}, {"label", "pastille"}, {"largeur", 260}, {"hauteur", 90}}),
              (Json{{"ok", nullptr}}));
    EXPECT_TRUE(
        attendre_geometrie(h, "pastille", {{"x", -40}, {"y", 30}, {"largeur", 260}, {"hauteur", 90}, {"echelle", 1.0}}))
        << geometrie(h, "pastille");
    EXPECT_TRUE(test::attendre_que([&] { return contient(journal(h, "pastille"), "redimensionnee"); }))
        << journal(h, "pastille");
    // The page viewport follows the resize to 260 by 90.
    EXPECT_TRUE(h.attendre("pastille", "return innerWidth === 260 && innerHeight === 90;"));

    // Every op that takes a label refuses an unknown one with the same message.
    for (const char* op : {"montrer", "cacher", "focaliser", "fermer", "detruire", "geometrie", "visible"})
        EXPECT_EQ(h.fenetre({{"op", op}, {"label", "absente"}}),
                  (Json{{"erreur", "La fenêtre « absente » est introuvable."}}))
            << op;
}

TEST(Fenetres, VisibiliteEtFragmentSansRechargement) {
    HoteEssai h({"principale=essai.html"});
    // Only the label and visibility are given; every other option is left to its default.
    EXPECT_EQ(h.fenetre({{"op", "creer"}, {"options", {{"label", "epingle-1"}, {"visible", false}}}}),
              (Json{{"ok", nullptr}}));
    h.attendre_page("epingle-1");
    // A window created hidden reports hidden inside its page too.
    EXPECT_TRUE(h.attendre("epingle-1", "return document.visibilityState === 'hidden';"));
    EXPECT_EQ(h.fenetre({{"op", "visible"}, {"label", "epingle-1"}}), (Json{{"ok", false}}));
    EXPECT_EQ(h.fenetre({{"op", "montrer"}, {"label", "epingle-1"}}), (Json{{"ok", nullptr}}));
    EXPECT_EQ(h.fenetre({{"op", "visible"}, {"label", "epingle-1"}}), (Json{{"ok", true}}));
    EXPECT_TRUE(h.attendre("epingle-1", "return document.visibilityState === 'visible';"));
    EXPECT_EQ(h.fenetre({{"op", "cacher"}, {"label", "epingle-1"}}), (Json{{"ok", nullptr}}));
    EXPECT_TRUE(h.attendre("epingle-1", "return document.visibilityState === 'hidden';"));
    // montrer_sans_focus also makes the page visible.
    EXPECT_EQ(h.fenetre({{"op", "montrer_sans_focus"}, {"label", "epingle-1"}}), (Json{{"ok", nullptr}}));
    EXPECT_TRUE(h.attendre("epingle-1", "return document.visibilityState === 'visible';"));

    // A marker and a hashchange counter: a reload would wipe both, so finding them afterwards
    // shows the page stayed the same.
    EXPECT_EQ(h.js("epingle-1",
                   "window.marque = 'même page'; window.changements = 0; "
                   "addEventListener('hashchange', () => window.changements++); return true;"),
              Json(true));
    // The fragment holds quotes and a script end tag; location.hash carries it percent-encoded, so
    // the check decodes it before comparing.
    const std::string section = "modifier--7'\"</script>";
    EXPECT_EQ(h.fenetre({{"op", "fragment"}, {"label", "epingle-1"}, {"fragment", section}}), (Json{{"ok", nullptr}}));
    // Exactly one hashchange fires for the fragment change.
    EXPECT_TRUE(h.attendre("epingle-1", "return window.changements === 1;"));
    EXPECT_EQ(h.js("epingle-1", "return [decodeURIComponent(location.hash), window.marque];"),
              Json::array({"#" + section, "même page"}));
}

TEST(Fenetres, FermerEtDetruireAvecLeursEvenements) {
    HoteEssai h({"principale=essai.html", "vignettes=essai.html", "epingle-2=essai.html"});
    // Both windows are watched first so that their closing events reach the journal.
    for (const char* label : {"vignettes", "epingle-2"})
        EXPECT_EQ(h.fenetre({{"op", "surveiller"}, {"label", label}}), (Json{{"ok", nullptr}}));

    // fermer only asks for closing, so existe is polled until the window is gone.
    EXPECT_EQ(h.fenetre({{"op", "fermer"}, {"label", "vignettes"}}), (Json{{"ok", nullptr}}));
    EXPECT_TRUE(test::attendre_que([&] {
        return h.fenetre({{"op", "existe"}, {"label", "vignettes"}})["ok"] == false;
    }));
    // The journal is still readable after its window is gone: the close request, then the
    // destruction.
    EXPECT_EQ(journal(h, "vignettes"), Json::array({"fermeture_demandee", "detruite"}));

    // detruire takes effect before it returns: existe is false at once and no close request is
    // logged.
    EXPECT_EQ(h.fenetre({{"op", "detruire"}, {"label", "epingle-2"}}), (Json{{"ok", nullptr}}));
    EXPECT_EQ(h.fenetre({{"op", "existe"}, {"label", "epingle-2"}}), (Json{{"ok", false}}));
    EXPECT_EQ(journal(h, "epingle-2"), Json::array({"detruite"}));

    // The label is free again.
    EXPECT_EQ(h.fenetre({{"op", "creer"}, {"options", {{"label", "vignettes"}, {"page", "autre.html"}}}}),
              (Json{{"ok", nullptr}}));
    h.attendre_page("vignettes");
    // The reused label shows the new page, autre.html.
    EXPECT_EQ(h.js("vignettes", "return location.pathname;"), Json("/autre.html"));
}

TEST(Fenetres, DonneesWebPersistantesDansLeDossierDeLInstance) {
    HoteEssai h({"principale=essai.html"});
    EXPECT_EQ(h.js("principale",
                   "localStorage.setItem('pixomare.essai', 'gardé'); return localStorage.getItem('pixomare.essai');"),
              Json("gardé"));
    // Web data lives under the XDG_DATA_HOME that HoteEssai sets, in fr.talvene.pixomare/web.
    const auto dossier_web = h.d / "donnees" / "fr.talvene.pixomare" / "web";
    EXPECT_TRUE(std::filesystem::is_directory(dossier_web));
    // The storage reaches the disk a little after the write.
    EXPECT_TRUE(test::attendre_que([&] {
        // Iterator errors end the walk instead of throwing; it passes as soon as any file name
        // contains localstorage.
        std::error_code e;
        for (auto it = std::filesystem::recursive_directory_iterator(dossier_web, e);
             !e && it != std::filesystem::end(it); it.increment(e))
            if (it->path().filename().string().find("localstorage") != std::string::npos) return true;
        return false;
    }));
    // Stopping and restarting on the same HoteEssai keeps d, so the new host reads the same data
    // folder.
    h.arreter();
    h.demarrer({"principale=essai.html"});
    EXPECT_EQ(h.js("principale", "return localStorage.getItem('pixomare.essai');"), Json("gardé"));
}
