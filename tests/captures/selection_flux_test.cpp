// The selection overlay's core flows over fake windows and screen, with a
// real database and real files: opening, windows, takes, keeping, saving,
// discarding and leaving.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "contexte/app_state.hpp"
#include "contexte/reglages.hpp"
#include "captures/etat_captures.hpp"
#include "captures/selection/commandes_selection.hpp"
#include "captures/selection/fond_selection.hpp"
#include "captures/selection/ouverture_selection.hpp"
#include "faux/application_test.hpp"
#include "faux/ecran_faux.hpp"
#include "faux/enregistrements_video.hpp"
#include "outils/images.hpp"
#include "plateforme/png.hpp"
#include "video/etat_video.hpp"

using namespace pixomare;
using namespace pixomare::test;
using namespace std::chrono_literals;

namespace {

// Fixture wiring one fake screen, a test application and a real captures folder. Members are built
// in declaration order, so `etat` can use `t`. Of the two monitors, HDMI-2 spans x -1920 to -1,
// scale 1.5, and holds the cursor at (-1000, 500); the opening tests rely on that to expect
// HDMI-2.
struct Selection : ::testing::Test {
    EcranFaux ecran;
    ApplicationDeTest t;
    EtatCaptures& etat = t.avec_captures(t.dossier / "Captures");

    Selection() {
        // The same fake is handed in for both parameters, so one object answers every screen call
        // and every hook set on it below reaches the code under test.
        t.app->definir_ecran(ecran, ecran);
        // The video state is registered so the opening can look up a recording; the recording
        // cases below write into it.
        t.app->etats().enregistrer<EtatVideo>();
        enregistrer_commandes_selection(t.app->commandes());
        ecran.liste = {{"DP-1", 0, 0, 1280, 800, 1.0, true}, {"HDMI-2", -1920, 0, 1920, 1080, 1.5, false}};
        ecran.curseur = {-1000, 500};
        // Window 77 is the foreground at the opening, so "Terminal" becomes the selection's
        // provenance and `premier_plan`.
        ecran.premier_plan = 77;
        ecran.fenetres[77] = {"Terminal", "xterm", false};
        // An id wider than 32 bits; the window-take test finds its application, "Évince", under
        // this key.
        ecran.fenetres[0x5'0000'0042] = {"Facture", "Évince", false};
    }

    // Copies the optional out while the guard is held, so the snapshot stays readable after the
    // lock goes at return.
    std::optional<SelectionEnCours> selection() { return **etat.selection.verrouiller(); }
    bool ouverte() { return selection().has_value(); }

    // As the pages and the menu do: a task of the runtime.
    Resultat<Reponse> ouvrir_en(ModeSelection mode) {
        // One command name per mode, indexed by the enum's value, so the order must stay image,
        // texte, video.
        const char* noms[] = {"captures_ouvrir_selection", "captures_ouvrir_selection_texte",
                              "captures_ouvrir_selection_video"};
        // No window label is passed, unlike the overlay's own calls below, which come from
        // LABEL_SELECTION.
        return t.appeler(noms[static_cast<int>(mode)]);
    }
    void ouvrir(ModeSelection mode = ModeSelection::image) {
        auto r = ouvrir_en(mode);
        // ASSERT in a void helper only returns from the helper; the calling test goes on after a
        // failed opening.
        ASSERT_TRUE(r) << r.error();
    }
    // The page is ready: the window shows.
    void prete() { ASSERT_TRUE(t.appeler("captures_selection_prete", Json::object(), LABEL_SELECTION)); }

    // `trace` is the take's sequence number, checked against the newest one; a null `fenetre`
    // means a traced zone, a number picks a listed window instead.
    Resultat<Reponse> prendre(Json zone, double facteur, uint32_t trace, Json fenetre = nullptr) {
        return t.appeler("captures_selection_prendre",
                         {{"zone", zone}, {"facteur", facteur}, {"trace", trace}, {"fenetre", fenetre}},
                         LABEL_SELECTION);
    }
    // The zone is in the page's units; `prendre` scales it to pixels by `facteur`.
    Json zone(double x, double y, double l, double h) { return {{"x", x}, {"y", y}, {"largeur", l}, {"hauteur", h}}; }

    std::vector<int64_t> ids() {
        // The database guard lives until the function returns, so the whole query runs under the
        // lock.
        auto g = t.app->etat<AppState>().base.verrouiller();
        auto q = (*g)->preparer("SELECT id FROM captures ORDER BY id");
        std::vector<int64_t> v;
        while (*q->pas()) v.push_back(q->entier(0));
        return v;
    }
    std::vector<std::string> erreurs() {
        std::vector<std::string> r;
        for (const auto& e : t.evenements.emis())
            if (e.nom == "captures://erreur") r.push_back(e.charge.get<std::string>());
        return r;
    }
    // A command sent without waiting, for a test that ends the selection
    // under it.
    std::future<Resultat<Reponse>> envoyer(const std::string& nom, Json args = Json::object()) {
        // The callback may run after this function returns, so it owns the promise through a
        // shared pointer.
        auto promesse = std::make_shared<std::promise<Resultat<Reponse>>>();
        auto futur = promesse->get_future();
        AppelCommande appel{nom, std::move(args), LABEL_SELECTION,
                            [promesse](Resultat<Reponse> r) { promesse->set_value(std::move(r)); }};
        // If the dispatcher refuses the call, the future is filled at once, so a test waiting on
        // it never hangs.
        if (!t.app->commandes().aiguiller(*t.app, std::move(appel))) promesse->set_value(Erreur("absente"));
        return futur;
    }
    // Pumps the main loop until the condition holds.
    void pomper_jusqu_a(const std::function<bool()>& condition) {
        // Every poll pumps the main loop first, so tasks posted to the main thread run while
        // waiting; EXPECT lets the test go on after a timeout.
        EXPECT_TRUE(attendre_que([&] {
            t.boucle.pomper();
            return condition();
        }));
    }
    void marque_il_y_a(std::chrono::seconds s) {
        **etat.derniere_ouverture.verrouiller() = std::chrono::steady_clock::now() - s;
    }
};

}  // namespace

TEST_F(Selection, OuvertureCouvreLeMoniteurSousLeCurseurAvecSonImageFigee) {
    ouvrir();
    auto s = selection();
    ASSERT_TRUE(s);
    // The cursor's monitor, HDMI-2, sets the origin and width, not the other monitor DP-1.
    EXPECT_EQ(s->x, -1920);
    EXPECT_EQ(s->largeur, 1920u);
    EXPECT_EQ(s->provenance.ecran, "HDMI-2");
    EXPECT_EQ(s->provenance.titre, "Terminal");
    EXPECT_EQ(s->premier_plan, 77u);
    ASSERT_TRUE(s->fige);
    // `attendre` blocks until the frozen capture is done, then yields its picture.
    const std::shared_ptr<const ImageRgba> instantane = s->fige->attendre().image;
    ASSERT_TRUE(instantane);
    EXPECT_EQ(instantane->largeur, 1920u);
    // The frozen picture is the desktop at that monitor.
    EXPECT_EQ(instantane->pixels[0], EcranFaux::pixel_a(-1920, 0)[0]);
    const auto& f = t.fenetres.fenetres.at(LABEL_SELECTION);
    // The overlay is created hidden; it shows only once the page reports ready.
    EXPECT_FALSE(f.visible);
    EXPECT_EQ(f.options.page, "selection.html");
    EXPECT_TRUE(f.options.clavier_exclusif);
    EXPECT_FALSE(f.options.transparente);
    EXPECT_EQ(f.geo.x, -1920);
    EXPECT_EQ(f.geo.largeur, 1920u);
    EXPECT_EQ(f.geo.hauteur, 1080u);

    auto infos = t.appeler("captures_selection_infos", Json::object(), LABEL_SELECTION);
    ASSERT_TRUE(infos);
    // Before the page is ready `delaiMs` is null; the scale 1.5 is HDMI-2's.
    EXPECT_EQ(ecrire_json(json_de(infos)),
              R"({"largeur":1920,"hauteur":1080,"echelle":1.5,"delaiMs":null,"mode":"image"})");
    prete();
    EXPECT_TRUE(t.fenetres.fenetres.at(LABEL_SELECTION).visible);
    // Once shown, the delay becomes an unsigned number.
    EXPECT_TRUE(json_de(t.appeler("captures_selection_infos", Json::object(), LABEL_SELECTION))["delaiMs"]
                    .is_number_unsigned());

    // Its end forgets the selection and the mark.
    ASSERT_TRUE(t.fenetres.detruire(LABEL_SELECTION));
    EXPECT_FALSE(ouverte());
    // The opening mark is cleared along with the selection.
    EXPECT_FALSE(**etat.derniere_ouverture.verrouiller());
}

TEST_F(Selection, DeclencheursRepetesEtEnregistrementEnCours) {
    // Opening, page still loading: a second trigger does nothing.
    ouvrir();
    // Counts overlay creations in the window journal, to prove the next trigger adds none.
    const size_t creations =
        std::count(t.fenetres.journal.begin(), t.fenetres.journal.end(), "creer capture-selection");
    ouvrir(ModeSelection::texte);
    EXPECT_EQ(std::count(t.fenetres.journal.begin(), t.fenetres.journal.end(), "creer capture-selection"), creations);
    // The ignored trigger asked for text, yet the mode stays image.
    EXPECT_EQ(selection()->mode, ModeSelection::image);

    // Visible: the mode switches and the overlay is focused again.
    prete();
    // The focus flag is cleared by hand so the wait below sees whether the trigger gives it back.
    t.fenetres.fenetres.at(LABEL_SELECTION).focus = false;
    ouvrir(ModeSelection::texte);
    // The focus comes back through the main loop, hence the pumping; the wait's result is not
    // checked, only the mode after.
    attendre_que([&] {
        t.boucle.pomper();
        return t.fenetres.fenetres.at(LABEL_SELECTION).focus;
    });
    EXPECT_EQ(selection()->mode, ModeSelection::texte);
    EXPECT_EQ(t.evenements.compter("captures://mode"), 1u);
    // Asking again for the current mode emits no further mode event.
    ouvrir(ModeSelection::texte);
    EXPECT_EQ(t.evenements.compter("captures://mode"), 1u);

    // Hidden for under 5 s: nothing; for 5 s or more: destroyed, then a fresh one.
    ASSERT_TRUE(t.fenetres.cacher(LABEL_SELECTION));
    // Four seconds hidden: the window is kept.
    marque_il_y_a(4s);
    ouvrir();
    EXPECT_TRUE(t.fenetres.existe(LABEL_SELECTION));
    // Five seconds hidden: this trigger only destroys the overlay and forgets the selection; it
    // opens nothing.
    marque_il_y_a(5s);
    ouvrir();
    EXPECT_FALSE(t.fenetres.existe(LABEL_SELECTION));
    EXPECT_FALSE(ouverte());
    // The next trigger opens a fresh overlay in the asked mode.
    ouvrir(ModeSelection::video);
    EXPECT_TRUE(t.fenetres.existe(LABEL_SELECTION));
    EXPECT_EQ(selection()->mode, ModeSelection::video);
    ASSERT_TRUE(t.fenetres.detruire(LABEL_SELECTION));

    // A recording, prepared, counting down or filming: the image and text
    // modes are refused; the video mode stops it in the background and
    // answers success; no overlay opens either way.
    struct Cas {
        const char* nom;
        EnregistrementVideo enregistrement;
        // The window the foreground goes back to (0: none).
        uint64_t rendue;
    };
    // Each fake recording names window 77 as the one that was in front before it.
    auto prepare = enregistrement_prepare();
    prepare.fenetre_avant = 77;
    auto en_decompte = enregistrement_en_decompte();
    en_decompte.fenetre_avant = 77;
    auto filme = enregistrement_filme();
    filme.fenetre_avant = 77;
    // Without a mouse log: its file would land beside an empty path.
    filme.effets.reset();
    // Only the prepared recording expects 77 to be activated again; the counting-down and filming
    // ones expect no activation at all.
    Cas cas[] = {{"prepare", std::move(prepare), 77},
                 {"en_decompte", std::move(en_decompte), 0},
                 {"filme", std::move(filme), 0}};
    auto& video = t.app->etat<EtatVideo>();
    for (auto& c : cas) {
        SCOPED_TRACE(c.nom);
        *video.enregistrement.verrouiller_malgre_poison() = std::move(c.enregistrement);
        // A recording bar the stop must remove.
        ASSERT_TRUE(t.fenetres.creer(OptionsFenetre{.label = "video-barre"}));
        // Remembers how many activations came before, so the check below looks only at this
        // case's.
        const size_t activees = ecran.fenetres_activees().size();
        for (auto mode : {ModeSelection::image, ModeSelection::texte})
            EXPECT_EQ(ouvrir_en(mode).error(), ENREGISTREMENT_EN_COURS);
        // The refused triggers leave the recording as it was.
        EXPECT_NE(phase_video(*video.enregistrement.verrouiller_malgre_poison()), PhaseVideo::aucun);
        auto r = ouvrir_en(ModeSelection::video);
        ASSERT_TRUE(r) << r.error();
        // The video trigger answers null at once; the stop goes on in the background.
        EXPECT_EQ(json_de(r), nullptr);
        // The whole stop, not only its first steps: what it does last must
        // not land on the next case's windows.
        attendre_que([&] {
            t.boucle.pomper();
            // Done only when the runtime has been idle for 5 ms, the phase is none, the bar is
            // gone and one more pump runs nothing.
            return t.app->runtime().attendre_repos(std::chrono::milliseconds(5)) &&
                   phase_video(*video.enregistrement.verrouiller_malgre_poison()) == PhaseVideo::aucun &&
                   !t.fenetres.existe("video-barre") && t.boucle.pomper() == 0;
        });
        EXPECT_EQ(phase_video(*video.enregistrement.verrouiller_malgre_poison()), PhaseVideo::aucun);
        EXPECT_FALSE(t.fenetres.existe("video-barre"));
        const auto rendues = ecran.fenetres_activees();
        const std::vector<uint64_t> attendues = c.rendue ? std::vector<uint64_t>{c.rendue} : std::vector<uint64_t>{};
        // Only the activations since this case began are compared.
        EXPECT_EQ(std::vector<uint64_t>(rendues.begin() + static_cast<std::ptrdiff_t>(activees), rendues.end()),
                  attendues);
        EXPECT_FALSE(t.fenetres.existe(LABEL_SELECTION));
        EXPECT_FALSE(**etat.derniere_ouverture.verrouiller());
        // No error event was emitted by any of the stops.
        EXPECT_TRUE(erreurs().empty());
    }
    // With nothing left to stop, the video mode opens the overlay again.
    ouvrir(ModeSelection::video);
    EXPECT_TRUE(t.fenetres.existe(LABEL_SELECTION));
}

TEST_F(Selection, OuvertureRateeDefaiteEtReprise) {
    ecran.erreur_copie = "BadMatch";
    // The screen's copy error is wrapped in the message, and no opening mark is left.
    EXPECT_EQ(ouvrir_en(ModeSelection::image).error(), "Capture de l'écran impossible : BadMatch");
    EXPECT_FALSE(**etat.derniere_ouverture.verrouiller());
    ecran.erreur_copie.reset();
    t.fenetres.echec_creation = "GTK refuse";
    // A refused window creation also leaves no selection and no mark.
    EXPECT_EQ(ouvrir_en(ModeSelection::image).error(), "Fenêtre de sélection impossible à ouvrir : GTK refuse");
    EXPECT_FALSE(ouverte());
    EXPECT_FALSE(**etat.derniere_ouverture.verrouiller());
    t.fenetres.echec_creation.reset();
    // After both failures, nothing left over blocks a normal opening.
    ouvrir();
    EXPECT_TRUE(ouverte());
}

TEST_F(Selection, FenetresListeesEtPrisesDeFenetre) {
    // Ailleurs at x 100 lies on DP-1, not on HDMI-2, and window 9 is filtered by its flags, so
    // only Facture is listed.
    ecran.liste_fenetres = {
        {0x5'0000'0042, "Facture", -1000, 100, 400, 300, true, false, false, false, GenreFenetre::normale},
        {9, "Pixomare", -1000, 100, 400, 300, true, false, false, true, GenreFenetre::normale},
        {10, "Ailleurs", 100, 100, 400, 300, true, false, false, false, GenreFenetre::normale},
    };
    ouvrir();
    // Windows that change after the opening are not seen: the screen is frozen.
    ecran.liste_fenetres.clear();
    auto r = t.appeler("captures_selection_fenetres", Json::object(), LABEL_SELECTION);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(ecrire_json(json_de(r)),
              R"([{"x":920,"y":100,"largeur":400,"hauteur":300,"bureau":[-1000,100],"titre":"Facture"}])");

    // The frozen list had one window, so index 1 is refused.
    EXPECT_EQ(prendre(zone(0, 0, 0, 0), 0, 1, 1).error(), "Cette fenêtre n'est plus dans la liste.");
    // A window take ignores the zone and the factor.
    ecran.liste_fenetres = {
        {0x5'0000'0042, "Facture", -1000, 100, 400, 300, true, false, false, false, GenreFenetre::normale}};
    // Zone zeros and factor 0 would be refused as an empty zone in a traced take; a window take
    // does not look at them.
    auto octets = prendre(zone(0, 0, 0, 0), 0, 1, 0);
    ASSERT_TRUE(octets) << octets.error();
    // 400 pixels take 1200 bytes a row, already a multiple of 4, so no padding: 54 + 1200 x 300.
    EXPECT_EQ(std::get<Octets>(*octets).size(), 54u + 400 * 3 * 300);
    auto s = selection();
    EXPECT_EQ(s->rectangle->bureau_x, -1000);
    EXPECT_EQ(s->rectangle->x, 920u);
    ASSERT_TRUE(s->fenetre_prise);
    EXPECT_EQ(s->fenetre_prise->titre, "Facture");
    EXPECT_EQ(s->fenetre_prise->application, "Évince");
    // The image comes from the frozen desktop at the window's corner.
    EXPECT_EQ(s->image->pixels[0], EcranFaux::pixel_a(-1000, 100)[0]);
    // A traced zone after it clears the window's provenance.
    ASSERT_TRUE(prendre(zone(10, 10, 20, 20), 1.0, 2));
    EXPECT_FALSE(selection()->fenetre_prise);
}

TEST_F(Selection, PrisesPerimeesRefuseesEtModeTexteSansOctets) {
    ouvrir();
    // 10.3 x 1.5 = 15.45 rounds to 15; the far edge 11.3 x 1.5 = 16.95 rounds to 17, so 2 pixels
    // wide; the height 1.5 rounds to 2.
    auto a = prendre(zone(10.3, 0, 1, 1), 1.5, 4);
    ASSERT_TRUE(a) << a.error();
    const auto& bmp = std::get<Octets>(*a);
    // Each row is 6 bytes padded to 8, for two rows.
    EXPECT_EQ(bmp.size(), 54u + 8 * 2);  // 2 x 2 pixels
    EXPECT_EQ(selection()->rectangle->bureau_x, -1920 + 15);
    // Trace 3 is below the newest, 4, so it is refused and the rectangle stays.
    EXPECT_EQ(prendre(zone(0, 0, 100, 100), 1.0, 3).error(), "Un tracé plus récent a été pris.");
    EXPECT_EQ(selection()->rectangle->largeur, 2u);
    // The same trace number as the newest is accepted again.
    ASSERT_TRUE(prendre(zone(0, 0, 100, 100), 1.0, 4));
    EXPECT_EQ(selection()->rectangle->largeur, 100u);
    // Refused takes do not move the newest trace, even with a higher number.
    for (double f : {0.0, -2.0}) EXPECT_EQ(prendre(zone(0, 0, 10, 10), f, 5).error(), "La zone tracée est vide.");
    EXPECT_EQ(selection()->dernier_trace, 4u);

    // After a change of resolution every take is refused.
    {
        // The guard lives only in this block, so the take below can lock the selection.
        auto g = etat.selection.verrouiller();
        (**g)->largeur = 1280;
    }
    auto refus = prendre(zone(0, 0, 10, 10), 1.0, 6);
    ASSERT_FALSE(refus);
    // The frozen picture's size, 1920 x 1080, no longer matches the selection's.
    EXPECT_TRUE(refus.error().starts_with("L'écran pris mesure 1920 x 1080, ")) << refus.error();
    EXPECT_TRUE(refus.error().ends_with(" : capture refusée.")) << refus.error();
    ASSERT_TRUE(t.fenetres.detruire(LABEL_SELECTION));

    ouvrir(ModeSelection::texte);
    auto texte = prendre(zone(0, 0, 30, 20), 1.0, 1);
    ASSERT_TRUE(texte);
    // Text mode answers no bytes but still stores the image and rectangle.
    EXPECT_TRUE(std::get<Octets>(*texte).empty());
    EXPECT_EQ(selection()->image->largeur, 30u);
    EXPECT_TRUE(selection()->rectangle);
    ASSERT_TRUE(t.fenetres.detruire(LABEL_SELECTION));
    // Once the overlay is destroyed, any take finds no selection.
    EXPECT_EQ(prendre(zone(0, 0, 30, 20), 1.0, 2).error(), "Aucune capture en cours.");
}

TEST_F(Selection, GarderRemplaceLaCaptureGardeeEtEcritLaDerniereZone) {
    ouvrir();
    // Nothing taken yet: keeping answers false.
    EXPECT_EQ(json_de(t.appeler("captures_selection_garder", {{"trace", 1}}, LABEL_SELECTION)), false);
    ASSERT_TRUE(prendre(zone(100, 50, 40, 30), 1.0, 1));
    // Trace 0 is not the last take's, 1, so nothing is stored.
    EXPECT_EQ(json_de(t.appeler("captures_selection_garder", {{"trace", 0}}, LABEL_SELECTION)), false);
    EXPECT_TRUE(ids().empty());
    EXPECT_EQ(json_de(t.appeler("captures_selection_garder", {{"trace", 1}}, LABEL_SELECTION)), true);
    ASSERT_EQ(ids().size(), 1u);
    const int64_t premiere = ids()[0];
    // The kept row's id is recorded in the selection as `garde`.
    EXPECT_EQ(selection()->garde, premiere);
    EXPECT_EQ(t.evenements.compter("captures://changee"), 1u);
    ASSERT_TRUE(t.presse_papiers.contenu().image());
    EXPECT_EQ(t.presse_papiers.contenu().image()->largeur, 40u);
    // The last zone is saved as a JSON setting; JsonOrdonne sorts the keys so the string compare
    // is stable.
    auto zone_lue =
        lire_json_strict(*lire_reglage(**t.app->etat<AppState>().base.verrouiller(), "captures_derniere_zone"));
    ASSERT_TRUE(zone_lue);
    EXPECT_EQ(
        ecrire_json(JsonOrdonne(*zone_lue)),
        R"({"echelle":1.5,"ecran":"HDMI-2","hauteur":30,"largeur":40,"position":[-1920,0],"taille":[1920,1080],"x":100,"y":50})");

    // A second zone replaces the first, which goes to the bin.
    ASSERT_TRUE(prendre(zone(0, 0, 10, 10), 1.0, 2));
    // The new keep leaves one row, under a new id, now the `garde`.
    EXPECT_EQ(json_de(t.appeler("captures_selection_garder", {{"trace", 2}}, LABEL_SELECTION)), true);
    ASSERT_EQ(ids().size(), 1u);
    EXPECT_NE(ids()[0], premiere);
    EXPECT_EQ(selection()->garde, ids()[0]);

    ASSERT_TRUE(t.fenetres.detruire(LABEL_SELECTION));
    // A keep after the overlay closed reports it closed.
    EXPECT_EQ(t.appeler("captures_selection_garder", {{"trace", 2}}, LABEL_SELECTION).error(),
              "La sélection est fermée.");
}

// The overlay closed while a command works between its two holds of the
// selection: the command says so rather than writing into nothing.
TEST_F(Selection, SelectionFermeePendantUneCommande) {
    ecran.liste_fenetres = {
        {0x5'0000'0042, "Facture", -1000, 100, 400, 300, true, false, false, false, GenreFenetre::normale}};
    // The destroy's result is dropped; inside the hooks the window may already be gone.
    const auto fermer = [this] { (void)t.fenetres.detruire(LABEL_SELECTION); };

    // A window take: closed while the clicked window's application is read.
    ouvrir();
    // The list is read first, so window 0 can be taken.
    ASSERT_TRUE(t.appeler("captures_selection_fenetres", Json::object(), LABEL_SELECTION));
    // The listing hook posts the close to the main thread, so it lands while the take is working.
    ecran.pendant_liste = [&] { t.app->runtime().sur_main(fermer); };
    EXPECT_EQ(prendre(zone(0, 0, 0, 0), 0, 1, 0).error(), "La sélection est fermée.");
    ecran.pendant_liste = nullptr;
    EXPECT_FALSE(ouverte());

    // The window list: closed while the opening still grabs the screen,
    // which the list waits for.
    std::promise<void> liberer;
    std::atomic<bool> dans_la_copie = false;
    // The fake copy flags that it started, then blocks until `liberer` is set.
    ecran.pendant_copie = [&, libere = liberer.get_future().share()] {
        dans_la_copie = true;
        libere.wait();
    };
    // Sent without waiting: the opening blocks inside the copy.
    auto ouverture = envoyer("captures_ouvrir_selection");
    // The overlay window exists while the copy still runs.
    pomper_jusqu_a([&] { return dans_la_copie && t.fenetres.existe(LABEL_SELECTION); });
    auto liste = envoyer("captures_selection_fenetres");
    // Waits until the list is the one waiter on the frozen capture, so it is caught mid-wait.
    pomper_jusqu_a([&] { return selection()->fige->en_attente() == 1; });
    fermer();
    // Closes first, then frees the copy, so the list wakes to a closed selection.
    liberer.set_value();
    pomper_jusqu_a([&] { return liste.wait_for(0s) == std::future_status::ready; });
    EXPECT_EQ(liste.get().error(), "La sélection est fermée.");
    pomper_jusqu_a([&] { return ouverture.wait_for(0s) == std::future_status::ready; });
    // The opening itself still succeeds.
    EXPECT_TRUE(ouverture.get());
    ecran.pendant_copie = nullptr;
    EXPECT_FALSE(ouverte());

    // A keep: closed while the capture is copied. It stays stored, the
    // answer is still true.
    ouvrir();
    ASSERT_TRUE(prendre(zone(100, 50, 40, 30), 1.0, 1));
    // The clipboard hook closes the overlay just before the copy.
    t.presse_papiers.avant_copie = fermer;
    // The row is already stored when the close comes, so the keep answers true.
    EXPECT_EQ(json_de(t.appeler("captures_selection_garder", {{"trace", 1}}, LABEL_SELECTION)), true);
    t.presse_papiers.avant_copie = nullptr;
    EXPECT_FALSE(ouverte());
    EXPECT_EQ(ids().size(), 1u);
    ASSERT_TRUE(t.presse_papiers.contenu().image());
    EXPECT_EQ(t.presse_papiers.contenu().image()->largeur, 40u);
}

TEST_F(Selection, EnregistrerSelonLaCaptureGardee) {
    // Kept, no shapes: the kept capture unchanged, the overlay left.
    ouvrir();
    ASSERT_TRUE(prendre(zone(0, 0, 20, 10), 1.0, 1));
    ASSERT_TRUE(t.appeler("captures_selection_garder", {{"trace", 1}}, LABEL_SELECTION));
    const int64_t gardee = ids().at(0);
    // With no shapes and a null render, the kept capture is returned unchanged and the overlay
    // closes.
    auto r =
        t.appeler("captures_selection_enregistrer", {{"formes", Json::array()}, {"rendu", nullptr}}, LABEL_SELECTION);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(json_de(r)["id"], gardee);
    EXPECT_FALSE(t.fenetres.existe(LABEL_SELECTION));
    EXPECT_FALSE(ouverte());

    // Kept, with an annotated image: the same capture updated and copied.
    ouvrir();
    ASSERT_TRUE(prendre(zone(0, 0, 20, 10), 1.0, 1));
    ASSERT_TRUE(t.appeler("captures_selection_garder", {{"trace", 1}}, LABEL_SELECTION));
    const int64_t deuxieme = ids().back();
    // The render matches the 20 x 10 zone.
    const auto rouge = *encoder_png(image_unie(20, 10, 255, 0, 0));
    const Json fleche = Json::array(
        {{{"type", "fleche"}, {"x1", 1}, {"y1", 1}, {"x2", 10}, {"y2", 8}, {"couleur", "#ff0000"}, {"taille", 2}}});
    const std::string rendu = base64(rouge);
    // A refused shape list leaves everything open.
    auto refus =
        t.appeler("captures_selection_enregistrer", {{"formes", Json::array({42})}, {"rendu", rendu}}, LABEL_SELECTION);
    EXPECT_FALSE(refus);
    EXPECT_TRUE(ouverte());
    // Same id, one shape, and the clipboard gets the rendered pixels.
    auto maj = t.appeler("captures_selection_enregistrer", {{"formes", fleche}, {"rendu", rendu}}, LABEL_SELECTION);
    ASSERT_TRUE(maj) << maj.error();
    EXPECT_EQ(json_de(maj)["id"], deuxieme);
    EXPECT_EQ(json_de(maj)["formes"].size(), 1u);
    ASSERT_TRUE(t.presse_papiers.contenu().image());
    EXPECT_EQ(t.presse_papiers.contenu().image()->pixels, image_unie(20, 10, 255, 0, 0).pixels);
    // The first block's capture plus this one.
    EXPECT_EQ(ids().size(), 2u);

    // Nothing kept: a new capture with the annotated image.
    ouvrir();
    ASSERT_TRUE(prendre(zone(0, 0, 20, 10), 1.0, 1));
    // Nothing was kept, so saving stores a third row.
    auto nouvelle =
        t.appeler("captures_selection_enregistrer", {{"formes", fleche}, {"rendu", rendu}}, LABEL_SELECTION);
    ASSERT_TRUE(nouvelle) << nouvelle.error();
    EXPECT_EQ(ids().size(), 3u);
    EXPECT_EQ(json_de(nouvelle)["id"], ids().back());

    // No zone, no selection.
    ouvrir();
    // An open selection without a take: no zone.
    EXPECT_EQ(t.appeler("captures_selection_enregistrer", {{"formes", Json::array()}}, LABEL_SELECTION).error(),
              "Aucune zone n'est tracée.");
    ASSERT_TRUE(t.fenetres.detruire(LABEL_SELECTION));
    EXPECT_EQ(t.appeler("captures_selection_enregistrer", {{"formes", Json::array()}}, LABEL_SELECTION).error(),
              "Aucune capture en cours.");
}

TEST_F(Selection, JeterAnnulerEtEcranEntier) {
    ouvrir();
    ASSERT_TRUE(prendre(zone(0, 0, 20, 10), 1.0, 1));
    ASSERT_TRUE(t.appeler("captures_selection_garder", {{"trace", 1}}, LABEL_SELECTION));
    const size_t changees = t.evenements.compter("captures://changee");
    // Discarding deletes the kept row, announces one change and closes.
    ASSERT_TRUE(t.appeler("captures_selection_jeter", Json::object(), LABEL_SELECTION));
    EXPECT_TRUE(ids().empty());
    EXPECT_EQ(t.evenements.compter("captures://changee"), changees + 1);
    EXPECT_FALSE(ouverte());

    // Cancel: the kept capture stays, nothing announced.
    ouvrir();
    ASSERT_TRUE(prendre(zone(0, 0, 20, 10), 1.0, 1));
    ASSERT_TRUE(t.appeler("captures_selection_garder", {{"trace", 1}}, LABEL_SELECTION));
    const size_t avant = t.evenements.compter("captures://changee");
    // Cancelling keeps the row and announces nothing.
    ASSERT_TRUE(t.appeler("captures_selection_annuler", Json::object(), LABEL_SELECTION));
    EXPECT_EQ(ids().size(), 1u);
    EXPECT_EQ(t.evenements.compter("captures://changee"), avant);
    EXPECT_FALSE(ouverte());
    // Cancel without a selection only leaves.
    EXPECT_TRUE(t.appeler("captures_selection_annuler", Json::object(), LABEL_SELECTION));

    // The whole monitor as it was at the opening, with the opening's provenance.
    ouvrir();
    // The whole monitor with the opening's provenance: HDMI-2 and the foreground Terminal.
    auto e = t.appeler("captures_selection_ecran_entier", Json::object(), LABEL_SELECTION);
    ASSERT_TRUE(e) << e.error();
    EXPECT_EQ(json_de(e)["largeur"], 1920);
    EXPECT_EQ(json_de(e)["fenetre"], "Terminal");
    EXPECT_EQ(json_de(e)["ecran"], "HDMI-2");
    // The row kept in the cancel block plus this one.
    EXPECT_EQ(ids().size(), 2u);
    EXPECT_FALSE(ouverte());
    EXPECT_EQ(t.appeler("captures_selection_ecran_entier", Json::object(), LABEL_SELECTION).error(),
              "Aucune capture en cours.");
    // Stopping answers null even with nothing open.
    EXPECT_EQ(json_de(t.appeler("captures_selection_arreter", Json::object(), LABEL_SELECTION)), nullptr);
}

TEST_F(Selection, FondFigeEnPng) {
    // Before any opening there is no background.
    EXPECT_EQ(lire_fond_selection(*t.app).error(), "Aucune capture en cours.");
    ouvrir();
    auto r = lire_fond_selection(*t.app);
    ASSERT_TRUE(r) << r.error();
    // The monitor as it was at the opening, pixel for pixel.
    auto image = decoder_png(*r, UINT64_MAX);
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->largeur, 1920u);
    ASSERT_EQ(image->hauteur, 1080u);
    const std::shared_ptr<const ImageRgba> instantane = selection()->fige->attendre().image;
    // The PNG holds exactly the frozen capture's pixels.
    EXPECT_EQ(image->pixels, instantane->pixels);
    const auto p = EcranFaux::pixel_a(-1920, 0);
    // Its first three bytes match the fake screen at the monitor's corner.
    EXPECT_TRUE(std::equal(p.begin(), p.begin() + 3, image->pixels.begin()));
}

TEST_F(Selection, LoupeEtCurseur) {
    ouvrir();
    ecran.curseur = {-1920, 0};
    auto l = t.appeler("captures_selection_loupe", Json::object(), LABEL_SELECTION);
    ASSERT_TRUE(l) << l.error();
    const auto& o = std::get<Octets>(*l);
    // An 8-byte header plus 15 x 15 cells of 4 bytes.
    ASSERT_EQ(o.size(), 908u);
    // The cursor's cell, row 7 column 7, starts at 8 + (7 x 15 + 7) x 4 = 456.
    EXPECT_EQ(o[456], EcranFaux::pixel_a(-1920, 0)[0]);
    // The top-left cell is 7 pixels left of and above the corner, outside the monitor, so it is
    // zero.
    EXPECT_EQ(o[8], 0);
    // One pixel left of HDMI-2.
    ecran.curseur = {-1921, 0};
    EXPECT_EQ(t.appeler("captures_selection_loupe", Json::object(), LABEL_SELECTION).error(),
              "Le curseur a quitté l'écran de la sélection.");
    ecran.curseur = {-1917, 1075};
    ASSERT_TRUE(t.appeler("captures_selection_curseur", {{"dx", -10}, {"dy", 10}}, LABEL_SELECTION));
    // -1917 - 10 = -1927 is held at the left edge -1920; 1075 + 10 = 1085 is held at the last row,
    // 1079.
    EXPECT_EQ(ecran.deplacements.back(), std::make_pair(-1920, 1079));
    ecran.erreur_curseur = "XQueryPointer";
    // The fake pointer error is wrapped in the message.
    EXPECT_EQ(t.appeler("captures_selection_curseur", {{"dx", 1}, {"dy", 0}}, LABEL_SELECTION).error(),
              "Position du curseur illisible : XQueryPointer");
}
