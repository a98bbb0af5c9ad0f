// The updater against a local HTTPS server: checks, the view and its event,
// the menu entry, installations and their refusals, and the schedule.
#include <algorithm>
#include <condition_variable>
#include <regex>
#include <thread>

#include "application/maj/commandes_maj.hpp"
#include "application/maj/fil_maj.hpp"
#include "application/maj/maj.hpp"
#include "application/menu/etat_menu.hpp"
#include "application/menu/menu_notification.hpp"
#include "video/scenes.hpp"
#include "application/taches_demarrage.hpp"
#include "captures/deplacement_dossier.hpp"
#include "captures/etat_captures.hpp"
#include "faux/application_test.hpp"
#include "faux/menus_faux.hpp"
#include "maj/outils_maj.hpp"
#include "faux/enregistrements_video.hpp"
#include "video/etat_video.hpp"

using namespace pixomare;
using namespace pixomare::test;

namespace {

// The process exit, recorded; it may hold the installing thread until released.
struct SortieFausse {
    // State shared between the installing thread and the test thread, guarded by m. cv signals
    // both "a code was recorded" and "released".
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> codes;
    bool retenir = false;

    // Records the code and wakes waiters, then blocks while retenir is true. The installing thread
    // thus stays inside its exit call until relacher.
    void sortir(int code) {
        std::unique_lock g(m);
        codes.push_back(code);
        cv.notify_all();
        cv.wait(g, [&] { return !retenir; });
    }
    void relacher() {
        std::lock_guard g(m);
        retenir = false;
        cv.notify_all();
    }
    // Blocks until at least one exit code has been recorded.
    void attendre_appel() {
        std::unique_lock g(m);
        cv.wait(g, [&] { return !codes.empty(); });
    }
    // Returns a copy taken under the lock, so the caller reads a stable list while another thread
    // may still exit.
    std::vector<int> appels() {
        std::lock_guard g(m);
        return codes;
    }
};

// An absent or null verifiee becomes "", which the HH:MM regex then rejects.
std::string heure_de(const JsonOrdonne& vue) {
    return vue["verifiee"].is_string() ? vue["verifiee"].get<std::string>() : "";
}

// Members are built in declaration order, so d exists before the server, the key and the program
// path placed under it. The installed program holds the bytes of /bin/true and each release the
// bytes of /bin/false, so a replacement shows in the contents.
struct Majs : ::testing::Test {
    DossierTemp d;
    ServeurHttps serveur{d / "serveur"};
    CleDeTest cle{d.chemin()};
    fs::path programme = d / "installe" / "pixomare";
    std::string ancien = lire_fichier("/bin/true");
    std::string nouveau = lire_fichier("/bin/false");
    SortieFausse sortie;
    MenusFaux menus;
    std::unique_ptr<ApplicationDeTest> t;

    void SetUp() override {
        // The program gets the permissions that permissions_initiales repeats, so programme_intact
        // and the install test can check that they are kept.
        ecrire_fichier(programme, ancien);
        fs::permissions(programme, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        t = nouvelle_application(false, serveur.url("/pixomare/latest.json"));
        menus.menu = construire_menu_notification(false, construire_menu_filmer({}));
        t->app->definir_menus(menus);
        t->app->etats().enregistrer<EtatMenu>();
    }

    // The top level of the tray menu, after the menu work posted to the main thread.
    std::vector<std::string> menu_principal() {
        // Menu changes are posted to the main thread, so the loop is pumped before the entries are
        // read.
        t->boucle.pomper();
        std::vector<std::string> ids;
        for (const auto& e : menus.menu) ids.push_back(e.id == "maj" ? "maj « " + e.libelle + " »" : e.id);
        return ids;
    }
    // Expected top level in order. An update entry goes in at index 10, just before "quitter".
    static std::vector<std::string> menu_avec_maj(const std::optional<std::string>& maj) {
        std::vector<std::string> ids{"zone", "texte",   "filmer",   "derniere", "ecran", "differe", "differe-annuler",
                                     "",     "galerie", "reglages", "quitter"};
        if (maj) ids.insert(ids.begin() + 10, "maj « " + *maj + " »");
        return ids;
    }

    std::unique_ptr<ApplicationDeTest> nouvelle_application(bool dev, const std::string& point_acces) {
        // The https client trusts only the test server's certificate. The program path is the
        // fixture's file, and an exit is recorded in sortie instead of ending the process.
        auto a = std::make_unique<ApplicationDeTest>(true, dev, [&](ContexteApplication& c) {
            c.maj = {point_acces, cle.publique, "passive"};
        });
        a->app->etats().enregistrer<EtatCaptures>();
        a->app->etats().enregistrer<EtatVideo>();
        a->app->etats().enregistrer<EtatMajs>(ServicesMaj{creer_client_https(serveur.certificat()),
                                                          [this] { return Resultat<fs::path>(programme); },
                                                          [this](int code) { sortie.sortir(code); }});
        enregistrer_commandes_maj(a->app->commandes());
        return a;
    }

    // Publishes `version` with a release file signed by `signataire`.
    void publier(const std::string& version, const CleDeTest* signataire = nullptr,
                 const std::string* servi = nullptr) {
        // The signature is always taken over the /bin/false bytes. servi then overwrites the file,
        // so the served bytes no longer match it. latest.json lists the single linux-x86_64
        // platform.
        const fs::path release = serveur.racine() / "pixomare" / ("pixomare-" + version);
        ecrire_fichier(release, nouveau);
        const std::string signature = (signataire ? *signataire : cle).signer(release);
        if (servi) ecrire_fichier(release, *servi);
        const std::string url = serveur.url("/pixomare/pixomare-" + version);
        ecrire_fichier(serveur.racine() / "pixomare" / "latest.json",
                       R"({"version": ")" + version +
                           R"(", "notes": "", "pub_date": "2025-06-01T12:00:00Z", "platforms": {)" +
                           R"("linux-x86_64": {"signature": ")" + signature + R"(", "url": ")" + url + R"("}}})");
    }

    JsonOrdonne vue() { return json_de(t->appeler("maj_etat")); }
    bool programme_intact() {
        // Both contents and permissions must match: a failed installation may change neither.
        return lire_fichier(programme) == ancien && fs::status(programme).permissions() == permissions_initiales();
    }
    static fs::perms permissions_initiales() {
        return fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
    }
    size_t fichiers_du_dossier() {
        // Counts every entry beside the program. 1 means no temporary or backup file was left
        // there.
        return std::distance(fs::directory_iterator(programme.parent_path()), fs::directory_iterator());
    }
};

}  // namespace

TEST_F(Majs, RienDeNouveau) {
    // After publishing 0.24.0, a check leaves disponible null and makes no offer.
    publier("0.24.0");
    const auto r = json_de(t->appeler("maj_rechercher"));
    const std::string heure = heure_de(r);
    EXPECT_TRUE(std::regex_match(heure, std::regex("[0-2][0-9]:[0-5][0-9]"))) << heure;
    EXPECT_EQ(r.dump(), R"({"disponible":null,"verifiee":")" + heure + R"(","erreur":null,"dev":false})");
    EXPECT_EQ(vue(), r);

    const auto emis = t->evenements.emis();
    ASSERT_EQ(emis.size(), 1u);
    EXPECT_EQ(emis[0].cible, "");
    EXPECT_EQ(emis[0].nom, "maj://etat");
    EXPECT_EQ(emis[0].charge.dump(), r.dump());
    EXPECT_EQ(menu_principal(), menu_avec_maj(std::nullopt));

    // With no offer, installation is refused and the program stays untouched.
    const auto i = t->appeler("maj_installer");
    ASSERT_FALSE(i);
    EXPECT_EQ(i.error(), "Aucune mise à jour à installer : Pixomare est à jour.");
    EXPECT_TRUE(programme_intact());
}

TEST_F(Majs, OffreDansLeMenuUneSeuleFoisPuisRetiree) {
    publier("0.25.0");
    auto r = json_de(t->appeler("maj_rechercher"));
    EXPECT_EQ(r["disponible"], "0.25.0");
    EXPECT_EQ(r["erreur"], nullptr);
    EXPECT_EQ(menu_principal(), menu_avec_maj("Installer la mise à jour 0.25.0"));
    json_de(t->appeler("maj_rechercher"));
    EXPECT_EQ(menu_principal(), menu_avec_maj("Installer la mise à jour 0.25.0")) << "in the menu once";
    publier("0.26.0");
    json_de(t->appeler("maj_rechercher"));
    EXPECT_EQ(menu_principal(), menu_avec_maj("Installer la mise à jour 0.26.0"));
    publier("0.24.0");
    r = json_de(t->appeler("maj_rechercher"));
    EXPECT_EQ(r["disponible"], nullptr);
    EXPECT_EQ(menu_principal(), menu_avec_maj(std::nullopt));
    json_de(t->appeler("maj_rechercher"));
    EXPECT_EQ(menu_principal(), menu_avec_maj(std::nullopt));
    // Five checks emit five events, one per maj_rechercher call, even when the view did not
    // change.
    EXPECT_EQ(t->evenements.compter("maj://etat"), 5u);
}

TEST_F(Majs, InstallationRemplaceLeProgrammeEtSortAvecZero) {
    publier("0.25.0");
    json_de(t->appeler("maj_rechercher"));
    const auto r = t->appeler("maj_installer");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(json_de(r), nullptr);
    // The only recorded exit code is 0. The program holds the new bytes with its initial
    // permissions.
    EXPECT_EQ(sortie.appels(), std::vector<int>{0});
    EXPECT_EQ(lire_fichier(programme), nouveau);
    EXPECT_EQ(fs::status(programme).permissions(), permissions_initiales());
    EXPECT_EQ(fichiers_du_dossier(), 1u) << "no temporary file left beside it";
}

TEST_F(Majs, SignatureRefuseeNInstalleRien) {
    CleDeTest autre(d.chemin(), "autre");
    const std::string altere = nouveau + "!";
    struct Cas {
        const char* quoi;
        const CleDeTest* signataire;
        const std::string* servi;
        std::string erreur;
    };
    // One case signs with the other key; the other serves bytes changed after signing. Each has
    // its own message.
    const Cas cas[] = {
        {"signed by another key", &autre, nullptr,
         "Mise à jour 0.25.0 non installée : signature faite avec une autre clé que la clé publique"},
        {"file changed after signing", nullptr, &altere, "Mise à jour 0.25.0 non installée : signature invalide"},
    };
    for (const auto& c : cas) {
        publier("0.25.0", c.signataire, c.servi);
        json_de(t->appeler("maj_rechercher"));
        // The second attempt shows that a refusal leaves nothing behind that changes the next
        // attempt's result.
        for (int essai = 0; essai < 2; ++essai) {
            const auto r = t->appeler("maj_installer");
            ASSERT_FALSE(r) << c.quoi;
            EXPECT_EQ(r.error(), c.erreur) << c.quoi << " (attempt " << essai << ")";
        }
        EXPECT_TRUE(programme_intact()) << c.quoi;
        EXPECT_EQ(fichiers_du_dossier(), 1u);
        EXPECT_TRUE(sortie.appels().empty());
        EXPECT_EQ(vue()["disponible"], "0.25.0") << "the offer stays";
    }
}

TEST_F(Majs, EchecDeVerificationGardeLOffreEtLErreur) {
    publier("0.25.0");
    const auto premiere = json_de(t->appeler("maj_rechercher"));

    // Replacing the manifest with HTML makes the check fail. disponible and verifiee keep the
    // values from the last successful check, while erreur is filled in.
    ecrire_fichier(serveur.racine() / "pixomare" / "latest.json", "<html>maintenance</html>");
    auto r = json_de(t->appeler("maj_rechercher"));
    EXPECT_EQ(r["disponible"], "0.25.0");
    EXPECT_EQ(r["verifiee"], premiere["verifiee"]);
    ASSERT_TRUE(r["erreur"].is_string());
    EXPECT_TRUE(r["erreur"].get<std::string>().starts_with("Vérification impossible : manifeste illisible : "))
        << r["erreur"];

    publier("0.25.0");
    r = json_de(t->appeler("maj_rechercher"));
    EXPECT_EQ(r["erreur"], nullptr) << "a successful check clears the error";

    // With the server stopped, the error names the manifest URL. The view, the menu entry and the
    // last event all keep the offer and carry this error.
    serveur.arreter();
    r = json_de(t->appeler("maj_rechercher"));
    ASSERT_TRUE(r["erreur"].is_string());
    EXPECT_TRUE(r["erreur"].get<std::string>().starts_with(
        "Vérification impossible : " + serveur.url("/pixomare/latest.json") + " : "))
        << r["erreur"];
    EXPECT_EQ(vue(), r) << "the error is kept in the view";
    EXPECT_EQ(r["disponible"], "0.25.0");
    EXPECT_EQ(menu_principal(), menu_avec_maj("Installer la mise à jour 0.25.0")) << "the entry stays";
    EXPECT_EQ(t->evenements.emis().back().charge, r);
}

TEST_F(Majs, DeuxInstallationsEnMemeTempsUneSeuleSeFait) {
    publier("0.25.0");
    json_de(t->appeler("maj_rechercher"));
    // retenir is set before the thread starts, so the first installation stays blocked inside its
    // exit call. attendre_appel makes the second attempt happen only once it is there.
    sortie.retenir = true;
    std::thread premiere([&] { EXPECT_TRUE(installer_maj(*t->app)); });
    sortie.attendre_appel();

    testing::internal::CaptureStderr();
    installer_maj_depuis_menu(*t->app);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "capture : La mise à jour est déjà en cours d'installation.\n");
    const auto emis = t->evenements.emis();
    EXPECT_EQ(emis.back().nom, "captures://erreur");
    EXPECT_EQ(emis.back().charge, "La mise à jour est déjà en cours d'installation.");

    // Once released, the first installation finishes, and only its single exit code is recorded.
    sortie.relacher();
    premiere.join();
    EXPECT_EQ(sortie.appels(), std::vector<int>{0});
    EXPECT_EQ(lire_fichier(programme), nouveau);
}

TEST_F(Majs, RefuseeTantQueLeDossierDesCapturesEstPris) {
    publier("0.25.0");
    json_de(t->appeler("maj_rechercher"));
    auto& captures = t->app->etat<EtatCaptures>();
    {
        // Holding the folder's write guard, and in the next block its read guard, refuses
        // installation with the same message.
        auto deplacement = captures.ecriture.ecrire();
        const auto r = t->appeler("maj_installer");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(),
                  "Le dossier des captures est en cours de déplacement ou d'écriture : réessayez dans un instant.");
    }
    {
        auto enregistrement = captures.ecriture.lire();
        const auto r = t->appeler("maj_installer");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(),
                  "Le dossier des captures est en cours de déplacement ou d'écriture : réessayez dans un instant.");
    }
    EXPECT_TRUE(programme_intact());
    EXPECT_TRUE(sortie.appels().empty());

    // The refusal released the installation: once the folder is free it goes through.
    ASSERT_TRUE(t->appeler("maj_installer"));
    EXPECT_EQ(sortie.appels(), std::vector<int>{0});

    // A write guard released while an exception unwinds leaves the captures state reported as
    // ETAT_CAPTURES_INCOHERENT by the next installation.
    try {
        auto g = captures.ecriture.ecrire();
        throw std::runtime_error("panne");
    } catch (const std::runtime_error&) {
    }
    const auto r = t->appeler("maj_installer");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), ETAT_CAPTURES_INCOHERENT);
}

TEST_F(Majs, RefuseePendantUnDeplacementDuDossierDesCaptures) {
    publier("0.25.0");
    json_de(t->appeler("maj_rechercher"));
    const auto vieux = d / "captures";
    const auto neuf = d / "ailleurs";
    ecrire_fichier(vieux / "2026-12" / "20261214-201530-123.png", "png");
    **t->app->etat<EtatCaptures>().dossier.verrouiller() = vieux;

    // The move stops inside its first copy, its locks held.
    std::mutex m;
    std::condition_variable cv;
    bool copie_commencee = false, relachee = false;
    // The copy callback signals that it has started, then blocks until relachee is set. The move
    // is held mid-copy with its locks taken.
    const CopieFichier retenue = [&](const fs::path& source, const fs::path& copie) {
        std::unique_lock g(m);
        copie_commencee = true;
        cv.notify_all();
        cv.wait(g, [&] { return relachee; });
        return copier_fichier(source, copie);
    };
    // deplace starts as an error, so a move that never assigns a result fails the check after
    // join.
    Resultat<std::string> deplace = Erreur("pas fini");
    std::thread deplacement([&] { deplace = deplacer_dossier_captures(*t->app, neuf, retenue); });
    {
        std::unique_lock g(m);
        cv.wait(g, [&] { return copie_commencee; });
    }

    const auto r = t->appeler("maj_installer");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              "Le dossier des captures est en cours de déplacement ou d'écriture : réessayez dans un instant.");
    EXPECT_TRUE(programme_intact());
    EXPECT_TRUE(sortie.appels().empty());

    {
        // relachee is set under the lock; the notify comes after it is released.
        std::lock_guard g(m);
        relachee = true;
    }
    cv.notify_all();
    deplacement.join();
    ASSERT_TRUE(deplace) << deplace.error();
    EXPECT_EQ(lire_fichier(neuf / "2026-12" / "20261214-201530-123.png"), "png");
    // Once the move has ended and its file is in the new folder, installation goes through.
    ASSERT_TRUE(t->appeler("maj_installer")) << "the move over, the installation goes through";
    EXPECT_EQ(sortie.appels(), std::vector<int>{0});
}

TEST_F(Majs, RefuseePendantUnEnregistrement) {
    publier("0.25.0");
    json_de(t->appeler("maj_rechercher"));
    auto& video = t->app->etat<EtatVideo>();
    // A prepared recording and one in countdown are refused just like one that is filming, paused
    // or not.
    for (auto* faire : {&enregistrement_prepare, &enregistrement_en_decompte}) {
        **video.enregistrement.verrouiller() = faire();
        const auto r = t->appeler("maj_installer");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "Finissez l'enregistrement avant la mise à jour.");
    }
    for (bool en_pause : {false, true}) {
        **video.enregistrement.verrouiller() = enregistrement_filme({}, en_pause);
        const auto r = t->appeler("maj_installer");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "Finissez l'enregistrement avant la mise à jour.");
    }
    EXPECT_TRUE(programme_intact());
    (*video.enregistrement.verrouiller())->reset();
    EXPECT_TRUE(t->appeler("maj_installer"));
    EXPECT_EQ(sortie.appels(), std::vector<int>{0});
}

TEST_F(Majs, EtatIncoherent) {
    publier("0.25.0");
    json_de(t->appeler("maj_rechercher"));
    auto& etat = etat_majs(*t->app);
    // A lock released during unwinding marks trouvee as inconsistent, so maj_installer fails with
    // MAJ_INCOHERENTE. The same is then done to vue for maj_etat.
    try {
        auto g = etat.trouvee.verrouiller();
        throw std::runtime_error("panne");
    } catch (const std::runtime_error&) {
    }
    auto r = t->appeler("maj_installer");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), MAJ_INCOHERENTE);

    try {
        auto g = etat.vue.verrouiller();
        throw std::runtime_error("panne");
    } catch (const std::runtime_error&) {
    }
    r = t->appeler("maj_etat");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), MAJ_INCOHERENTE);
    // A check still runs and reports.
    publier("0.26.0");
    EXPECT_EQ(json_de(t->appeler("maj_rechercher"))["disponible"], "0.26.0");
}

TEST_F(Majs, InstanceDeDeveloppementNeVerifieNiNInstalle) {
    publier("0.25.0");
    auto dev = nouvelle_application(true, serveur.url("/pixomare/latest.json"));
    // The startup tasks are awaited with get(). Afterwards the view still shows verifiee null and
    // dev true, so no check was made.
    ASSERT_TRUE(demarrer_taches_maj_et_demarrage(*dev->app, true).get());
    EXPECT_EQ(json_de(dev->appeler("maj_etat")).dump(),
              R"({"disponible":null,"verifiee":null,"erreur":null,"dev":true})");
    for (const char* nom : {"maj_rechercher", "maj_installer"}) {
        const auto r = dev->appeler(nom);
        ASSERT_FALSE(r) << nom;
        EXPECT_EQ(r.error(), MAJ_EN_DEV) << nom;
    }
    EXPECT_EQ(dev->evenements.compter("maj://etat"), 0u);
    EXPECT_TRUE(programme_intact());
}

TEST_F(Majs, LaVerificationExigeHttpsEtUnCertificatReconnu) {
    publier("0.25.0");
    // An http endpoint is refused with a message naming the URL.
    auto http = nouvelle_application(false, "http://127.0.0.1:9/pixomare/latest.json");
    auto r = json_de(http->appeler("maj_rechercher"));
    EXPECT_EQ(
        r["erreur"],
        "Vérification impossible : adresse de mise à jour non HTTPS : « http://127.0.0.1:9/pixomare/latest.json »");

    // The server's certificate is trusted only through the test's own setting.
    const auto systeme = creer_client_https()->obtenir(serveur.url("/pixomare/latest.json"), std::chrono::seconds(30));
    ASSERT_FALSE(systeme);
    EXPECT_NE(systeme.error().find("certificate"), std::string::npos) << systeme.error();
    EXPECT_TRUE(creer_client_https(serveur.certificat())
                    ->obtenir(serveur.url("/pixomare/latest.json"), std::chrono::seconds(30)));

    // Even the client that trusts the server refuses a plain http URL.
    const auto clair =
        creer_client_https(serveur.certificat())->obtenir("http://127.0.0.1:9/", std::chrono::seconds(30));
    ASSERT_FALSE(clair);
}

TEST(PlanificationMaj, TrenteSecondesPuisUnJourApresLaFinDeChaqueVerification) {
    std::chrono::seconds horloge{0};
    std::vector<std::chrono::seconds> sommeils, verifications;
    // The sleep callback records each delay, advances the fake clock and allows sleeping again
    // while fewer than 3 checks have run. Each check takes 420 s. Trace: sleep 30, check at 30,
    // clock 450; sleep 86400, check at 86850; sleep 86400, check at 173670. The fourth sleep
    // returns false and the loop stops. Each day is counted from the end of the previous check.
    planifier_verifications(
        [&](std::chrono::seconds s) {
            sommeils.push_back(s);
            horloge += s;
            return verifications.size() < 3;
        },
        [&] {
            verifications.push_back(horloge);
            horloge += std::chrono::minutes(7);  // a slow check
        });
    using std::chrono::seconds;
    EXPECT_EQ(verifications,
              (std::vector<seconds>{seconds(30), seconds(30 + 420 + 86400), seconds(30 + 2 * (420 + 86400))}));
    EXPECT_EQ(sommeils, (std::vector<seconds>{seconds(30), seconds(86400), seconds(86400), seconds(86400)}));
}

TEST(FilMaj, SArreteQuandSonEtatDisparait) {
    std::weak_ptr<ArretFilMaj> arret;
    {
        ApplicationDeTest t;
        t.app->etats().enregistrer<EtatMajs>(ServicesMaj{});
        // arret is held weakly, so it expires only once every owner has let go, the thread's
        // reference included.
        arret = etat_majs(*t.app).arret;
        lancer_fil_maj(*t.app);
        // Within 200 ms the thread has not let go: it still waits for its first check.
        EXPECT_FALSE(attendre_que([&] { return arret.expired(); }, 200ms)) << "asleep until its first check";
    }
    // Once the application is destroyed, the thread releases arret without waiting out its
    // schedule.
    EXPECT_TRUE(attendre_que([&] { return arret.expired(); })) << "the thread has ended";
}
