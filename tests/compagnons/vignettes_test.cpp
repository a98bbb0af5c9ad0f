#include "compagnons/vignettes.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "application/commandes/enregistrement.hpp"
#include "compagnons/commandes_vignettes.hpp"
#include "compagnons/etat_vignettes.hpp"
#include "compagnons/pastille.hpp"
#include "compagnons/placement_vignettes.hpp"
#include "faux/application_test.hpp"
#include "faux/ecran_faux.hpp"

using namespace pixomare;

namespace {

// Builds an in-memory capture; the seconds digit of its timestamps is id % 10, and its paths are
// never created on disk.
Capture capture(int64_t id, std::string fenetre = "") {
    Capture c;
    c.id = id;
    c.cree_le = "2026-12-17T10:00:0" + std::to_string(id % 10) + "Z";
    c.modifie_le = c.cree_le;
    c.rendu = "/tmp/c" + std::to_string(id) + ".rendu.png";
    c.vignette = "/tmp/c" + std::to_string(id) + ".vignette.png";
    c.largeur = 1920;
    c.hauteur = 1080;
    c.fenetre = std::move(fenetre);
    return c;
}

std::vector<int64_t> ids(const std::vector<Capture>& cs) {
    std::vector<int64_t> r;
    for (const auto& c : cs) r.push_back(c.id);
    return r;
}

// Reads the card ids from a pile payload, in the order the window receives them.
std::vector<int64_t> ids_json(const JsonOrdonne& pile) {
    std::vector<int64_t> r;
    for (const auto& c : pile.at("cartes")) r.push_back(c.at("id").get<int64_t>());
    return r;
}

struct Vignettes : ::testing::Test {
    test::ApplicationDeTest t;
    test::EcranFaux ecran;
    Vignettes() {
        enregistrer_toutes_les_commandes(t.app->commandes());
        t.app->definir_ecran(ecran, ecran);
        t.app->etats().enregistrer<EtatPastille>();
        t.app->etats().enregistrer<EtatVignettes>();
    }
    // Background placements wait on the main loop: keep it turning until
    // they are done, or the pool's shutdown would wait on them forever.
    ~Vignettes() override {
        // Done once the pools are idle and nothing they posted is left.
        for (;;) {
            const int servis = t.boucle.pomper();
            // Returns only when the runtime reports idle within 5 ms and neither the pump before
            // nor the pump after serves any work; otherwise work is still arriving, so the loop
            // goes round again.
            if (t.app->runtime().attendre_repos(std::chrono::milliseconds(5)) && servis == 0 && t.boucle.pomper() == 0)
                return;
        }
    }
    void ecrire(const char* cle, const char* v) {
        ASSERT_TRUE(ecrire_reglage(**t.app->etat<AppState>().base.verrouiller(), cle, v));
    }
    void pastille_en(const char* position) {
        ecrire("pastille_position", position);
        // Builds the pill on the monitors the app reports, after saving its position, so each test
        // chooses where the pill sits.
        ASSERT_TRUE(construire_pastille(*t.app, moniteurs_pastille(*t.app)));
    }
    std::vector<int64_t> entrees() { return ids(**t.app->etat<EtatVignettes>().entrees.verrouiller()); }
    void remplir(std::initializer_list<int64_t> liste) {
        auto e = t.app->etat<EtatVignettes>().entrees.verrouiller();
        (*e)->clear();
        for (auto id : liste) (*e)->push_back(capture(id));
    }
    template <class P>
    bool pomper_jusqua(P pred) {
        const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > fin) return false;
            t.boucle.pomper();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    const test::FenetresFausses::Fenetre* pile() {
        auto it = t.fenetres.fenetres.find("vignettes");
        return it == t.fenetres.fenetres.end() ? nullptr : &it->second;
    }
    std::vector<test::EvenementEmis> emis(std::string_view nom) {
        std::vector<test::EvenementEmis> r;
        for (auto& e : t.evenements.emis())
            if (e.nom == nom) r.push_back(e);
        return r;
    }
};

}  // namespace

// "vignettes" reads as off only for the exact text "0"; "vignettes_avec_pastille" reads as on only
// for the exact text "1".
TEST_F(Vignettes, LectureDesReglages) {
    for (auto [texte, actives, avec] : {std::tuple{"", true, false},
                                        {"1", true, true},
                                        {"0", false, false},
                                        {"true", true, false},
                                        {" 0", true, false}}) {
        ecrire("vignettes", texte);
        ecrire("vignettes_avec_pastille", texte);
        EXPECT_EQ(lire_vignettes_actives(*t.app), actives) << texte;
        EXPECT_EQ(lire_vignettes_avec_pastille(*t.app), avec) << texte;
        EXPECT_EQ(test::json_de(t.appeler("vignettes_actives")), actives);
        EXPECT_EQ(test::json_de(t.appeler("vignettes_avec_pastille")), avec);
    }
}

TEST_F(Vignettes, BaseEmpoisonneeDonneLesDefauts) {
    ecrire("vignettes", "0");
    ecrire("vignettes_avec_pastille", "1");
    // Throwing while the guard is held leaves the database lock in the state these checks report
    // as incoherent.
    try {
        auto g = t.app->etat<AppState>().base.verrouiller();
        throw 1;
    } catch (int) {
    }
    // With the database unusable, reads fall back to the defaults (stack on, not tied to the
    // pill), while a write fails and announces nothing.
    EXPECT_TRUE(lire_vignettes_actives(*t.app));
    EXPECT_FALSE(lire_vignettes_avec_pastille(*t.app));
    auto r = t.appeler("vignettes_activer", {{"actif", true}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "La base locale est dans un état incohérent.");
    EXPECT_EQ(t.evenements.compter("vignettes://reglage"), 0u);
}

TEST_F(Vignettes, EmpilerSansDoublonEtAuPlusCinq) {
    std::vector<Capture> e;
    // Pushing puts the newest card in front and drops the oldest past five, so 1 is gone.
    for (int64_t id : {1, 2, 3, 4, 5, 6}) empiler_entree(e, capture(id));
    EXPECT_EQ(ids(e), (std::vector<int64_t>{6, 5, 4, 3, 2}));
    // Pushing an id already in the stack moves it to the front with the new data; remplacer_entree
    // keeps the card's place and returns false for an unknown id.
    empiler_entree(e, capture(4, "neuve"));
    EXPECT_EQ(ids(e), (std::vector<int64_t>{4, 6, 5, 3, 2}));
    EXPECT_EQ(e.front().fenetre, "neuve");
    EXPECT_TRUE(remplacer_entree(e, capture(5, "modifiee")));
    EXPECT_EQ(ids(e), (std::vector<int64_t>{4, 6, 5, 3, 2}));
    EXPECT_EQ(e[2].fenetre, "modifiee");
    EXPECT_FALSE(remplacer_entree(e, capture(9)));
    EXPECT_EQ(retirer_entrees(e, 6), 1u);
    EXPECT_EQ(ids(e), (std::vector<int64_t>{4, 5, 3, 2}));
}

TEST_F(Vignettes, UnePousseMontreLaPileEtRameneLaPastille) {
    pastille_en("700,20");
    // The pill is hidden first, to show that a push brings it back.
    ASSERT_TRUE(t.appeler("pastille_ranger"));
    // One after the other: two pushes at once land in either order.
    for (int64_t id : {1, 2, 3}) {
        pousser_vignette(*t.app, capture(id));
        ASSERT_TRUE(pomper_jusqua([&] { return !entrees().empty() && entrees().front() == id; }));
    }
    ASSERT_TRUE(pomper_jusqua(
        [&] { return entrees().size() == 3 && pile() && pile()->visible && !t.app->etat<EtatPastille>().rangee; }));
    EXPECT_EQ(entrees(), (std::vector<int64_t>{3, 2, 1}));
    EXPECT_TRUE(t.fenetres.fenetres.at("pastille").visible);

    const auto* f = pile();
    EXPECT_EQ(f->options.page, "vignettes.html");
    EXPECT_EQ(f->options.titre, "Pixomare, vignettes");
    EXPECT_FALSE(f->options.visible || f->options.focalisable || f->options.dans_barre_taches || f->options.decoree);
    EXPECT_TRUE(f->options.au_dessus && f->options.transparente && f->options.exclue_des_captures);
    EXPECT_FALSE(f->focus);
    // Three cards give a height of 3 × 140 + 40 = 460; the stack sits at the pill's x, with y = 20
    // + 56 (the pill's top plus its height), and is 216 wide.
    ASSERT_TRUE(pomper_jusqua([&] { return pile()->geo.hauteur == 3 * 140 + 40; }));
    EXPECT_EQ(pile()->geo.x, 700);
    EXPECT_EQ(pile()->geo.y, 76);
    EXPECT_EQ(pile()->geo.largeur, 216u);

    // The pile goes to the stack window alone, written byte for byte.
    const auto piles = emis("vignettes://pile");
    ASSERT_FALSE(piles.empty());
    for (const auto& e : piles) EXPECT_EQ(e.cible, "vignettes");
    // The expected payload is built with ecrire_capture_json, newest card first, with dessus false
    // because the stack hangs below the pill.
    std::string attendu = "{\"cartes\":[";
    for (int64_t id : {3, 2, 1}) {
        if (id != 3) attendu += ",";
        ecrire_capture_json(capture(id), attendu);
    }
    attendu += "],\"dessus\":false}";
    EXPECT_EQ(piles.back().charge.dump(), attendu);
    EXPECT_EQ(test::json_de(t.appeler("vignettes_lister")).dump(), attendu);
}

TEST_F(Vignettes, ReglageEteintRienNeBouge) {
    pastille_en("700,20");
    ecrire("vignettes", "0");
    ASSERT_TRUE(t.appeler("pastille_ranger"));
    // With the stack switched off, a capture is neither stacked nor shown, and the hidden pill
    // stays hidden.
    t.en_tache([&]() -> Resultat<void> {
        empiler_capture_vignettes(*t.app, capture(1));
        return {};
    });
    t.boucle.pomper();
    EXPECT_TRUE(entrees().empty());
    EXPECT_EQ(pile(), nullptr);
    EXPECT_TRUE(t.app->etat<EtatPastille>().rangee);
}

TEST_F(Vignettes, RangeeAvecLaPastilleCacheEtGardeLesCartes) {
    pastille_en("700,20");
    remplir({3, 2, 1});
    ASSERT_TRUE(t.en_tache([&] { return placer_vignettes(*t.app); }));
    ASSERT_TRUE(pile()->visible);
    ASSERT_TRUE(t.appeler("pastille_ranger"));
    // Tying the stack to the hidden pill hides the stack but keeps its cards, and the last payload
    // still lists them.
    EXPECT_EQ(test::json_de(t.appeler("vignettes_ranger_avec_pastille", {{"actif", true}})), true);
    EXPECT_FALSE(pile()->visible);
    EXPECT_EQ(entrees(), (std::vector<int64_t>{3, 2, 1}));
    const auto derniere = emis("vignettes://pile").back().charge;
    EXPECT_EQ(ids_json(derniere), (std::vector<int64_t>{3, 2, 1}));
    EXPECT_EQ(derniere.at("dessus"), false);
    // Untied, the stack shows beside the hidden pill's place.
    EXPECT_EQ(test::json_de(t.appeler("vignettes_ranger_avec_pastille", {{"actif", false}})), false);
    EXPECT_TRUE(pile()->visible);
    EXPECT_FALSE(t.fenetres.fenetres.at("pastille").visible);
}

TEST_F(Vignettes, AuDessusDeLaPastilleLesCartesSontRenversees) {
    // A pill near the bottom of the 1040-high work area puts the stack above it: oldest card
    // first, dessus true, top at y = 1000 − 460.
    pastille_en("700,1000");
    remplir({3, 2, 1});
    const auto p = t.en_tache([&] { return calculer_pile(*t.app); });
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->dessus);
    EXPECT_EQ(ids(p->cartes), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(p->cadre->y, 1000 - 460);
}

// Calculation errors are checked in order: no pill, then no monitor.
TEST_F(Vignettes, ErreursDeCalcul) {
    remplir({1});
    auto r = t.en_tache([&] { return calculer_pile(*t.app); });
    EXPECT_EQ(r.error(), "La pastille est introuvable.");
    pastille_en("700,20");
    ecran.liste.clear();
    r = t.en_tache([&] { return calculer_pile(*t.app); });
    EXPECT_EQ(r.error(), "Aucun écran pour les vignettes.");
    // A pill off every monitor is placed by the primary one.
    ecran.liste = {{"a", 0, 0, 1920, 1080, 1.0, true}};
    // A pill off every monitor gets its stack placed at the right edge of the primary monitor,
    // 1920 − 216.
    ASSERT_TRUE(t.fenetres.placer("pastille", 5000, 20));
    r = t.en_tache([&] { return calculer_pile(*t.app); });
    ASSERT_TRUE(r);
    EXPECT_EQ(r->cadre->x, 1920 - 216);
}

TEST_F(Vignettes, FermerUneCarteEtTout) {
    pastille_en("700,20");
    // Closing everything before any window exists opens nothing and emits no pile.
    EXPECT_EQ(test::json_de(t.appeler("vignettes_tout_fermer")), nullptr);
    EXPECT_EQ(pile(), nullptr) << "never opened: nothing opens";
    EXPECT_EQ(t.evenements.compter("vignettes://pile"), 0u);
    EXPECT_EQ(test::json_de(t.appeler("vignettes_lister")).dump(), "{\"cartes\":[],\"dessus\":false}");

    remplir({2, 1});
    // An unknown id removes nothing but still places the stack; closing the last card hides it; a
    // non-integer id is refused.
    EXPECT_TRUE(t.appeler("vignette_fermer", {{"id", 9}}));
    ASSERT_TRUE(pile() && pile()->visible) << "an unknown id still places the stack";
    EXPECT_TRUE(t.appeler("vignette_fermer", {{"id", 2}}));
    EXPECT_EQ(ids_json(emis("vignettes://pile").back().charge), (std::vector<int64_t>{1}));
    EXPECT_TRUE(t.appeler("vignette_fermer", {{"id", 1}}));
    EXPECT_FALSE(pile()->visible);
    EXPECT_TRUE(ids_json(emis("vignettes://pile").back().charge).empty());
    EXPECT_FALSE(t.appeler("vignette_fermer", {{"id", 1.5}}));
}

TEST_F(Vignettes, EteindreVideLaPileAvantDeLAnnoncer) {
    pastille_en("700,20");
    remplir({2, 1});
    ASSERT_TRUE(t.en_tache([&] { return placer_vignettes(*t.app); }));
    // Switching off empties the stack and emits the empty pile before the setting event, which
    // goes to every window (empty target).
    EXPECT_EQ(test::json_de(t.appeler("vignettes_activer", {{"actif", false}})), false);
    EXPECT_TRUE(entrees().empty());
    EXPECT_FALSE(pile()->visible);
    const auto tous = t.evenements.emis();
    ASSERT_GE(tous.size(), 2u);
    EXPECT_EQ(tous[tous.size() - 2].nom, "vignettes://pile");
    EXPECT_TRUE(tous[tous.size() - 2].charge.at("cartes").empty());
    EXPECT_EQ(tous.back().nom, "vignettes://reglage");
    EXPECT_EQ(tous.back().cible, "");
    EXPECT_EQ(tous.back().charge, false);
    EXPECT_EQ(*lire_reglage(**t.app->etat<AppState>().base.verrouiller(), "vignettes"), "0");

    // Switching on twice emits a setting event each time (three in total with the earlier one),
    // but no card comes back.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(test::json_de(t.appeler("vignettes_activer", {{"actif", true}})), true);
    EXPECT_EQ(emis("vignettes://reglage").size(), 3u);
    EXPECT_EQ(emis("vignettes://reglage").back().charge, true);
    EXPECT_FALSE(pile()->visible) << "switching on brings no card back";
}

TEST_F(Vignettes, SuppressionEtModification) {
    pastille_en("700,20");
    remplir({3, 2, 1});
    // Removal and edit updates are asynchronous, so the test pumps until they show.
    retirer_vignette_supprimee(*t.app, 2);
    ASSERT_TRUE(pomper_jusqua([&] { return entrees() == std::vector<int64_t>{3, 1} && pile() && pile()->visible; }));
    rafraichir_vignette_modifiee(*t.app, capture(1, "modifiee"));
    ASSERT_TRUE(pomper_jusqua([&] {
        const auto p = emis("vignettes://pile");
        return !p.empty() && p.back().charge.at("cartes").size() == 2 &&
               p.back().charge.at("cartes")[1].at("fenetre") == "modifiee";
    }));
    EXPECT_EQ(entrees(), (std::vector<int64_t>{3, 1}));
    // Editing an absent capture adds no card.
    rafraichir_vignette_modifiee(*t.app, capture(7, "absente"));
    retirer_vignette_supprimee(*t.app, 3);
    ASSERT_TRUE(
        pomper_jusqua([&] { return ids_json(emis("vignettes://pile").back().charge) == std::vector<int64_t>{1}; }));
    EXPECT_EQ(entrees(), (std::vector<int64_t>{1})) << "an edit never adds a card";
}

TEST_F(Vignettes, OuvertureAnticipee) {
    ecrire("vignettes", "0");
    t.en_tache([&]() -> Resultat<void> {
        // With the stack off, early opening creates no window.
        ouvrir_vignettes_si_actives(*t.app);
        return {};
    });
    EXPECT_EQ(pile(), nullptr);
    ecrire("vignettes", "1");
    // Preparing creates the window in the background, hidden until there are cards to show.
    preparer_fenetre_vignettes(*t.app);
    ASSERT_TRUE(pomper_jusqua([&] { return pile() != nullptr; }));
    EXPECT_FALSE(pile()->visible);
}
