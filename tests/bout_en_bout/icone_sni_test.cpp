// The real program under a private X server, with a StatusNotifierWatcher
// of our own on the session bus: its icon registers, its menu is read as a
// panel reads it, and choosing "Écran entier" there takes a capture.
#include "bout_en_bout/programme.hpp"
#include "outils/bus_prive.hpp"
#include "outils/sni.hpp"

using namespace pixomare;
using namespace std::chrono_literals;
using test::PASTILLE;

namespace {

// Its own bus, and a panel there before the program starts; both outlive it.
struct Panneau {
    test::BusPrive bus;
    // Declared after the bus, so it is built once the bus exists and can take its address.
    test::VeilleurSni veilleur{bus.adresse()};
};

// Panneau is the first base, so the bus and the watcher are built before the program starts and
// destroyed only after it is gone.
struct PixomareSni : Panneau, test::Pixomare {
    // The program gets the private bus as its session bus, so its icon registers with this watcher
    // and not with any other.
    PixomareSni() : test::Pixomare(test::Options{.variables = {{"DBUS_SESSION_BUS_ADDRESS", bus.adresse()}}}) {}
};

// Looks only at the direct children of the given element and returns the first with that exact
// label, or null when none matches; the pointer lives as long as the menu it points into.
const test::ElementDbusmenu* trouver(const test::ElementDbusmenu& e, const std::string& libelle) {
    for (const auto& f : e.enfants)
        if (f.libelle == libelle) return &f;
    return nullptr;
}

// The script awaits the program's own list of captures and compares only its length.
std::string nombre_captures_est(int n) {
    return "const l = await window.__PIXOMARE__.invoke('captures_lister', {}); return l.length === " +
           std::to_string(n) + ";";
}

}  // namespace

TEST(BoutEnBout, EcranEntierDepuisLeMenuDeLIconeSni) {
    PixomareSni px;
    ASSERT_FALSE(px.bus.adresse().empty());
    ASSERT_TRUE(px.veilleur.pret());
    ASSERT_TRUE(px.c);
    ASSERT_TRUE(px.attendre(PASTILLE, "return !!window.__PIXOMARE__ && document.readyState === 'complete';", 30s))
        << px.p->sortie_erreur();
    // Registration is asynchronous: the watcher only lists the item once the program has announced
    // it.
    ASSERT_TRUE(test::attendre_que([&] { return !px.veilleur.items().empty(); })) << px.p->sortie_erreur();
    const std::string item = px.veilleur.items().front();

    test::ClientSni client{px.bus.adresse()};
    EXPECT_EQ(client.texte(item, "Title"), "Pixomare 0.24.0");
    EXPECT_EQ(client.texte(item, "IconName"), "pixomare");
    EXPECT_EQ(client.titre_infobulle(item), "Pixomare 0.24.0");
    const auto menu = client.disposition(item);
    ASSERT_TRUE(menu);
    std::vector<std::string> libelles;
    // Separators carry no label, so they stand as "—" in the expected list.
    for (const auto& e : menu->enfants) libelles.push_back(e.type == "separator" ? "—" : e.libelle);
    EXPECT_EQ(libelles,
              (std::vector<std::string>{"Capturer une zone", "Copier le texte d'une zone", "Filmer",
                                        "Reprendre la dernière zone", "Écran entier", "Écran entier dans…",
                                        "Annuler la capture différée", "—", "Galerie", "Réglages", "Quitter"}));
    // With no zone taken yet and no delayed capture pending, both items are shown but disabled.
    EXPECT_FALSE(trouver(*menu, "Reprendre la dernière zone")->actif);
    EXPECT_FALSE(trouver(*menu, "Annuler la capture différée")->actif);

    // Starting from zero captures proves that the later single capture comes from the menu click.
    ASSERT_EQ(px.js(PASTILLE, nombre_captures_est(0)), Json(true));
    const auto* ecran = trouver(*menu, "Écran entier");
    ASSERT_TRUE(ecran);
    ASSERT_TRUE(client.cliquer(item, ecran->id));
    ASSERT_TRUE(px.attendre(PASTILLE, nombre_captures_est(1))) << px.p->sortie_erreur();

    // A delayed capture counts down in the item's tooltip.
    const auto* differe = trouver(*menu, "Écran entier dans…");
    // The third entry of the delay submenu starts the countdown.
    ASSERT_TRUE(differe && differe->enfants.size() == 3);
    ASSERT_TRUE(client.cliquer(item, differe->enfants[2].id));
    std::optional<std::string> infobulle;
    EXPECT_TRUE(test::attendre_que([&] {
        infobulle = client.titre_infobulle(item);
        return infobulle && infobulle->starts_with("Pixomare : capture dans ");
    })) << infobulle.value_or("?");
    // The menu is read again on each call because the cancel item only becomes enabled once the
    // countdown runs; 0 means absent or not yet enabled.
    const auto annuler = [&] {
        const auto m = client.disposition(item);
        const auto* a = m ? trouver(*m, "Annuler la capture différée") : nullptr;
        return a && a->actif ? a->id : 0;
    };
    int32_t id_annuler = 0;
    ASSERT_TRUE(test::attendre_que([&] { return (id_annuler = annuler()) != 0; }));
    ASSERT_TRUE(client.cliquer(item, id_annuler));
    // The tooltip going back to the plain title shows that the countdown has stopped.
    EXPECT_TRUE(test::attendre_que([&] { return client.titre_infobulle(item) == "Pixomare 0.24.0"; }));

    // The snapshot a reviewer looks at: the capture the menu took.
    const Json captures = px.js(PASTILLE, "return await window.__PIXOMARE__.invoke('captures_lister', {});");
    // Still one capture: the cancelled delayed capture added nothing.
    ASSERT_TRUE(captures.is_array() && captures.size() == 1) << captures.dump();
    const std::string origine = captures[0].value("origine", "");
    std::filesystem::path fichier;
    // Matched by file name only, anywhere under the temporary folder; if several match, the last
    // one found is kept.
    for (const auto& f : std::filesystem::recursive_directory_iterator(px.d.chemin()))
        if (f.is_regular_file() && f.path().filename() == std::filesystem::path(origine).filename()) fichier = f.path();
    ASSERT_FALSE(fichier.empty()) << origine;
    std::filesystem::create_directories(test::dossier_artefacts());
    std::filesystem::copy_file(fichier, test::dossier_artefacts() / "icone-sni-ecran-entier.png",
                               std::filesystem::copy_options::overwrite_existing);
}
