/*
 * Tests the pinned-image windows against the FenetresFausses fake, whose journal records each
 * window call in order. construire_epingle creates a window for an Epingle and registers it in
 * EtatEpingles.ouvertes under a new "epingle-N" label. The fake's events then keep that registry
 * in step: closing removes the entry and resizing updates its frame. zoomer_entree rescales a
 * registered pin, the menu and close-all helpers act by label, and chemin_image_epingle finds a
 * render that was moved into the trash folder.
 */
#include "compagnons/fenetre_epingle.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "compagnons/actions_epingle.hpp"
#include "faux/fenetres_fausses.hpp"
#include "outils/dossier_temp.hpp"

namespace pixomare {
namespace {

using test::FenetresFausses;

// Builds a pin whose render path derives from its id, with a default base size of 400×300.
Epingle entree(int64_t id, CadreEpingle cadre, TailleBase base = {400, 300}) {
    Epingle e;
    e.id = id;
    e.rendu = "/x/" + std::to_string(id) + ".rendu.png";
    e.version = "v";
    e.base = base;
    e.cadre = cadre;
    return e;
}

// Locks the registry only for the time of the count.
size_t nombre(EtatEpingles& etat) { return (**etat.ouvertes.verrouiller()).size(); }

std::optional<Epingle> lire(EtatEpingles& etat, const std::string& label) {
    auto g = etat.ouvertes.verrouiller();
    auto it = (**g).find(label);
    if (it == (**g).end()) return std::nullopt;
    // Returns a copy, so the lock is released before the caller inspects it.
    return it->second;
}

TEST(FenetreEpingle, OuvertureSansRemployerLesLabels) {
    EtatEpingles etat;
    FenetresFausses f;
    EXPECT_EQ(construire_epingle(etat, f, entree(1, {10, 20, 400, 300})), Resultat<std::string>("epingle-1"));
    // The same pin id opened twice gives two windows with distinct labels.
    EXPECT_EQ(construire_epingle(etat, f, entree(1, {0, 0, 400, 300})), Resultat<std::string>("epingle-2"));
    ASSERT_TRUE(f.fermer("epingle-1"));
    // Labels keep counting up after a close, so epingle-1 is never given out again.
    EXPECT_EQ(construire_epingle(etat, f, entree(2, {0, 0, 400, 300})), Resultat<std::string>("epingle-3"));
    EXPECT_EQ(nombre(etat), 2u);
    // Closing the window removed its entry from the registry.
    EXPECT_FALSE(lire(etat, "epingle-1"));

    const auto& w = f.fenetres.at("epingle-2");
    EXPECT_EQ(w.options.page, "epingle.html");
    EXPECT_EQ(w.options.titre, "Pixomare, épingle");
    EXPECT_TRUE(w.visible);
    EXPECT_FALSE(w.focus);
    // A pin floats above other windows, transparent, undecorated and kept off the taskbar, but it
    // stays visible to screen captures.
    EXPECT_TRUE(w.options.au_dessus && w.options.transparente && !w.options.decoree && !w.options.dans_barre_taches);
    EXPECT_FALSE(w.options.exclue_des_captures);
    // Built hidden, placed, then shown without the focus.
    const auto& j = f.journal;
    // The journal holds calls from all three builds, so the check starts at the third window's
    // creation.
    const auto creer = std::find(j.begin(), j.end(), "creer epingle-3");
    ASSERT_NE(creer, j.end());
    EXPECT_EQ(std::vector<std::string>(creer, j.end()),
              (std::vector<std::string>{"creer epingle-3", "placer epingle-3", "redimensionner epingle-3",
                                        "au_dessus epingle-3", "montrer_sans_focus epingle-3"}));
}

TEST(FenetreEpingle, UnEchecNeLaissePasDEntree) {
    EtatEpingles etat;
    FenetresFausses f;
    f.echec_creation = "pas de fenêtre";
    EXPECT_EQ(construire_epingle(etat, f, entree(1, {0, 0, 4, 3})),
              Resultat<std::string>(Erreur("Épingle impossible à ouvrir : pas de fenêtre")));
    EXPECT_EQ(nombre(etat), 0u);

    // A placement that fails: the window goes, and its end takes the entry.
    FenetresFausses p;
    p.echec_placement = "hors écran";
    EXPECT_EQ(construire_epingle(etat, p, entree(1, {0, 0, 4, 3})),
              Resultat<std::string>(Erreur("Épingle impossible à placer : hors écran")));
    // The failed creation still used label 1, so this window was epingle-2; it no longer exists
    // once its placement fails.
    EXPECT_FALSE(p.existe("epingle-2"));
    EXPECT_EQ(nombre(etat), 0u);
}

TEST(FenetreEpingle, SuiviDesMouvementsEtTailles) {
    EtatEpingles etat;
    FenetresFausses f;
    const auto label = *construire_epingle(etat, f, entree(1, {100, 100, 400, 300}));
    // The user drags it: the next zoom starts from there.
    ASSERT_TRUE(f.placer(label, 300, 50));
    auto z = zoomer_entree(etat, label, 200, 0, 0);
    ASSERT_TRUE(z);
    // 200 % of the 400×300 base is 800×600; with the anchor at 0,0, the top-left corner stays at
    // the dragged position.
    EXPECT_EQ(z->cadre, (CadreEpingle{300, 50, 800, 600}));

    // Minimised: 0 x 0 is ignored, the next real size is taken.
    auto& geo = f.fenetres.at(label).geo;
    geo.largeur = 0, geo.hauteur = 0;
    // signaler delivers the resize event, and the pin reads the new size from geo.
    f.signaler(label, EvenementFenetre::redimensionnee);
    EXPECT_EQ(lire(etat, label)->cadre.largeur, 800u);
    geo.largeur = 810, geo.hauteur = 0;
    f.signaler(label, EvenementFenetre::redimensionnee);
    // A size with either side at zero is ignored.
    EXPECT_EQ(lire(etat, label)->cadre.largeur, 800u);
    geo.largeur = 810, geo.hauteur = 610;
    f.signaler(label, EvenementFenetre::redimensionnee);
    EXPECT_EQ(lire(etat, label)->cadre, (CadreEpingle{300, 50, 810, 610}));

    // The zoom is clamped and stored; a window unknown to the registry is refused.
    EXPECT_EQ(zoomer_entree(etat, label, 9999, 0.5, 0.5)->pourcent, 500);
    EXPECT_EQ(lire(etat, label)->pourcent, 500);
    // A label missing from the registry is refused, even when it names a real window.
    EXPECT_EQ(zoomer_entree(etat, "principale", 100, 0.5, 0.5).error(), "Cette épingle n'existe plus.");
}

TEST(FenetreEpingle, RegistreEmpoisonne) {
    EtatEpingles etat;
    FenetresFausses f;
    try {
        // Throwing while the guard is alive poisons the registry for everything after it.
        auto g = etat.ouvertes.verrouiller();
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(construire_epingle(etat, f, entree(1, {0, 0, 4, 3})).error(),
              "Les épingles sont dans un état incohérent.");
    // With the registry poisoned, no window is created at all.
    EXPECT_FALSE(f.existe("epingle-1"));
    EXPECT_EQ(zoomer_entree(etat, "epingle-1", 100, 0.5, 0.5).error(), "Les épingles sont dans un état incohérent.");
}

TEST(FenetreEpingle, MenuEtFermetures) {
    // Each item id is the action name, then "@" and the window label, so a menu click identifies
    // its pin; the separator has an empty id and label.
    const auto menu = menu_epingle_elements("epingle-3");
    std::vector<std::pair<std::string, std::string>> vus;
    for (const auto& e : menu) vus.emplace_back(e.id, e.libelle);
    EXPECT_EQ(vus, (std::vector<std::pair<std::string, std::string>>{
                       {"epingle-copier@epingle-3", "Copier"},
                       {"epingle-galerie@epingle-3", "Ouvrir dans la galerie"},
                       {"epingle-origine@epingle-3", "Taille d'origine"},
                       {"", ""},
                       {"epingle-fermer@epingle-3", "Fermer"},
                       {"epingle-tout@epingle-3", "Fermer toutes les épingles"},
                   }));
    EXPECT_EQ(menu[3].genre, ElementMenu::Genre::separateur);

    EtatEpingles etat;
    FenetresFausses f;
    // Windows whose labels only resemble the pin labels must survive close-all.
    for (const char* autre : {"pastille", "vignettes", "principale", "epingle", "epingle-"}) {
        OptionsFenetre o;
        o.label = autre;
        ASSERT_TRUE(f.creer(o));
    }
    (void)construire_epingle(etat, f, entree(1, {0, 0, 4, 3}));
    (void)construire_epingle(etat, f, entree(2, {0, 0, 4, 3}));
    // A pin window the registry no longer holds still closes.
    (void)retirer_epingle(etat, "epingle-2");
    fermer_toutes_les_epingles(f);
    // Both pin windows are closed, whether or not the registry held them, while the five other
    // labels remain, listed in sorted order.
    EXPECT_EQ(f.labels(), (std::vector<std::string>{"epingle", "epingle-", "pastille", "principale", "vignettes"}));
    EXPECT_EQ(nombre(etat), 0u);
    // Closing goes through refusing the pin window's focus, which is logged for epingle-1.
    EXPECT_NE(std::find(f.journal.begin(), f.journal.end(), "refuser_focus epingle-1"), f.journal.end());
}

TEST(FenetreEpingle, ImageDeLaCorbeille) {
    test::DossierTemp d;
    const auto dossier = d.chemin();
    std::filesystem::create_directories(dossier / "corbeille");
    const auto rendu = dossier / "a.rendu.png";
    std::ofstream(rendu) << "x";
    // A render still in place is returned as it is.
    EXPECT_EQ(chemin_image_epingle(rendu, dossier), rendu);
    std::filesystem::rename(rendu, dossier / "corbeille" / "a.rendu.png");
    // Once the file is moved, the same path resolves to the file of that name under corbeille.
    EXPECT_EQ(chemin_image_epingle(rendu, dossier), dossier / "corbeille" / "a.rendu.png");
    // A path ending in a separator comes back unchanged.
    EXPECT_EQ(chemin_image_epingle(dossier / "", dossier), dossier / "");
}

}  // namespace
}  // namespace pixomare
