// The captures folder commands against real folders: the walk, the checks
// of a target, the choice, and the move with its roll-back and its locks.
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "contexte/reglages.hpp"
#include "captures/commandes_dossier.hpp"
#include "captures/deplacement_dossier.hpp"
#include "captures/dossier_captures.hpp"
#include "captures/fichiers_dossier.hpp"
#include "captures/stockage.hpp"
#include "faux/application_test.hpp"
#include "faux/explorateur_faux.hpp"
#include "outils/processus.hpp"

using namespace pixomare;
using namespace pixomare::test;
namespace fs = std::filesystem;

namespace {

// Creates the parent folders first so that nested capture paths can be written in one call; binary
// mode keeps the content byte for byte.
void ecrire(const fs::path& p, const std::string& texte) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << texte;
}

// Every entry below a folder, links included but never followed: a file
// maps to its content, a link to "-> target", a folder to "/".
std::map<std::string, std::string> arbre(const fs::path& racine) {
    std::map<std::string, std::string> r;
    // A missing root gives an empty map, which lets tests compare a folder that should be gone, or
    // never made, with {}.
    if (!fs::exists(racine)) return r;
    // A recursive_directory_iterator does not enter directory links by default, so the targets of
    // links are never listed and cycles end.
    for (auto it = fs::recursive_directory_iterator(racine); it != fs::recursive_directory_iterator(); ++it) {
        // Keys are relative to the root, so trees at two different places compare equal when their
        // contents match.
        const auto rel = it->path().lexically_relative(racine).string();
        // is_symlink is tested before is_directory because is_directory follows the link and would
        // report a directory link as a folder.
        if (it->is_symlink()) {
            r[rel] = "-> " + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            r[rel] = "/";
        } else {
            std::ifstream f(it->path(), std::ios::binary);
            std::stringstream s;
            s << f.rdbuf();
            r[rel] = s.str();
        }
    }
    return r;
}

// Builds the path list that lister_fichiers_dossier is expected to return, in the given order.
std::vector<fs::path> chemins(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

// The five files a move carries, in their order, and what must stay.
const std::vector<std::pair<std::string, std::string>> CAPTURES = {
    {"2026-11/20261101-101010-001.png", "png-1"},
    {"2026-11/20261101-101010-001.rendu.png", "rendu-1"},
    {"2026-12/20261214-201530-123.png", "png-2 plus long"},
    {"2026-12/sous/profond.bin", std::string(3 << 20, 'x')},  // spans several copy buffers
    {"corbeille/20261001-000000-000.png", "jetee"},
};
// Names that look like captures but must not move: a top-level file, a month folder with a short
// month, an underscore instead of a dash, a capitalised trash folder and another folder.
const std::vector<std::pair<std::string, std::string>> ETRANGERS = {
    {"notes.txt", "en haut"},     {"2026-1/a.png", "mois court"},   {"2026_12/a.png", "souligné"},
    {"Corbeille/a.png", "casse"}, {"notes/a.txt", "autre dossier"},
};

// An application with its captures folder and its setting, as the set-up
// leaves them, and the folder commands.
struct Monde {
    // Members are initialized in declaration order, so t must come first: vieux, neuf and etat are
    // all built from it.
    ApplicationDeTest t;
    fs::path vieux = t.dossier / "Images" / "Pixomare";
    fs::path neuf = t.dossier / "Ailleurs" / "Nouveau";
    // The captures state is registered with the old folder as the current one; the reference
    // points into t and lives as long as it does.
    EtatCaptures& etat = t.avec_captures(vieux);

    Monde() {
        // The folder commands must be registered before any appeler, and the setting must name
        // vieux so the move starts from a consistent state; a failed write aborts the constructor.
        enregistrer_commandes_dossier(t.app->commandes());
        auto base = t.app->etat<AppState>().base.verrouiller();
        if (!ecrire_reglage(**base, "dossier_captures", vieux.string())) throw std::runtime_error("réglage");
    }
    // With avec_etrangers false, the old folder holds only captures, so a full move leaves nothing
    // there.
    void remplir(bool avec_etrangers = true) {
        for (const auto& [p, c] : CAPTURES) ecrire(vieux / p, c);
        if (avec_etrangers)
            for (const auto& [p, c] : ETRANGERS) ecrire(vieux / p, c);
    }
    std::string reglage() {
        // Reads through a poisoned lock so that the setting can still be checked after a test
        // poisons the database.
        auto base = t.app->etat<AppState>().base.verrouiller_malgre_poison();
        return *lire_reglage(*base, "dossier_captures");
    }
    // The folder held in the captures state, checked apart from the stored setting because the
    // move must update both.
    fs::path dossier_courant() { return **etat.dossier.verrouiller(); }
    // The fake picker is given its answer first; the choose command then asks it and returns its
    // JSON reply.
    JsonOrdonne choisir(const fs::path& p) {
        t.choix_dossier.choisir_dossier(p);
        return json_de(t.appeler("captures_choisir_dossier"));
    }
    // The target is passed as text; the command accepts only the last successfully chosen folder,
    // written exactly the same way.
    Resultat<Reponse> deplacer(const std::string& cible) {
        return t.appeler("captures_deplacer_dossier", {{"cible", cible}});
    }
};

// Holds the move inside the copy of its first file until released.
struct CopieRetenue {
    std::mutex m;
    std::condition_variable cv;
    bool entree = false, relachee = false;

    // Every call flags its entry and then waits for the release, so the first copy blocks the
    // move; after relacher, calls pass straight through.
    CopieFichier copieur() {
        // The lambda captures this, so the CopieRetenue must outlive the move that uses it.
        return [this](const fs::path& s, const fs::path& c) {
            {
                std::unique_lock g(m);
                entree = true;
                cv.notify_all();
                // The wait gives up the mutex while blocked; the real copy runs after the lock
                // scope, so the test thread is never held by it.
                cv.wait(g, [&] { return relachee; });
            }
            return copier_fichier(s, c);
        };
    }
    // Returns once the move is inside a copy, which is when it holds its locks.
    void attendre_entree() {
        std::unique_lock g(m);
        cv.wait(g, [&] { return entree; });
    }
    void relacher() {
        std::lock_guard g(m);
        relachee = true;
        cv.notify_all();
    }
};

}  // namespace

// The walk takes only month folders and corbeille at the top, and below them files and links to
// files, but never links to folders.
TEST(ListerFichiersDossier, MoisEtCorbeilleSeulementSansSuivreLesLiensDeDossiers) {
    DossierTemp d;
    const auto racine = d / "captures";
    for (const auto& [p, c] : CAPTURES) ecrire(racine / p, c);
    for (const auto& [p, c] : ETRANGERS) ecrire(racine / p, c);
    ecrire(d / "dehors" / "secret.txt", "hors du dossier");
    // Links at the top, named like the captures' folders: never entered.
    fs::create_directory_symlink(d / "dehors", racine / "2027-01");
    // Below a month: a cycle and a folder outside are not walked, a link to
    // a file is carried like a file.
    fs::create_directory_symlink("..", racine / "2026-12" / "boucle");
    // A directory link inside corbeille points outside the captures; it must neither be walked nor
    // listed.
    fs::create_directory_symlink(d / "dehors", racine / "corbeille" / "dehors");
    fs::create_symlink(d / "dehors" / "secret.txt", racine / "2026-11" / "lien.png");

    // The expected list is sorted and leaves out every stranger, the 2027-01 link although it is
    // named like a month, and both folder links below; lien.png is kept as a file.
    const auto r = lister_fichiers_dossier(racine);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, chemins({"2026-11/20261101-101010-001.png", "2026-11/20261101-101010-001.rendu.png",
                           "2026-11/lien.png", "2026-12/20261214-201530-123.png", "2026-12/sous/profond.bin",
                           "corbeille/20261001-000000-000.png"}));

    // A folder that does not exist yet is a success with no files, not an error.
    const auto absent = lister_fichiers_dossier(d / "absent");
    ASSERT_TRUE(absent) << absent.error();
    EXPECT_TRUE(absent->empty()) << "a folder not made yet holds nothing";
    // A file given as the root is an error whose message starts with the root's path.
    const auto fichier = lister_fichiers_dossier(racine / "notes.txt");
    ASSERT_FALSE(fichier);
    EXPECT_TRUE(fichier.error().starts_with("Lecture de " + (racine / "notes.txt").string() + " impossible : "))
        << fichier.error();
}

TEST(VerifierDossierCible, RefusEtAccord) {
    DossierTemp d;
    const auto actuel = d / "captures";
    ecrire(actuel / "2026-12" / "a.png", "a");
    ecrire(d / "occupe" / "2026-12" / "a.png", "autre");
    fs::create_directories(d / "vide");
    fs::create_directory_symlink(actuel, d / "lien");
    const std::vector<fs::path> fichiers{"2026-12/a.png"};
    const std::string dedans = " sont l'un dans l'autre : choisissez un dossier à part.";
    struct Cas {
        fs::path cible;
        std::string erreur;  // "" when accepted
    };
    // The same folder written with a trailing slash, through a link or through ".." is still the
    // current one. A target inside the current folder, or containing it, is refused even when it
    // does not exist yet. A target already holding one of the listed files is refused, and the
    // other targets are accepted.
    const Cas cas[] = {
        {actuel, "C'est déjà le dossier des captures."},
        {actuel.string() + "/", "C'est déjà le dossier des captures."},
        {d / "lien", "C'est déjà le dossier des captures."},
        {d / "vide" / ".." / "captures", "C'est déjà le dossier des captures."},
        {actuel / "2026-12", actuel.string() + " et " + (actuel / "2026-12").string() + dedans},
        {actuel / "pas-encore" / "fait", actuel.string() + " et " + (actuel / "pas-encore" / "fait").string() + dedans},
        {d / "lien" / "nouveau", actuel.string() + " et " + (d / "lien" / "nouveau").string() + dedans},
        {d.chemin(), actuel.string() + " et " + d.chemin().string() + dedans},
        {d / "occupe", (d / "occupe" / "2026-12" / "a.png").string() + " existe déjà : rien n'a été déplacé."},
        {d / "vide", ""},
        {d / "pas-encore" / "fait", ""},
        {d / "captures-2", ""},  // a shared prefix of letters is not a folder inside
    };
    for (const auto& c : cas) {
        // fichiers are relative paths; a target is refused when it already holds any of them.
        const auto r = verifier_dossier_cible(actuel, c.cible, fichiers);
        EXPECT_EQ(r ? "" : r.error(), c.erreur) << c.cible;
    }
}

// Listed files are removed, and folders left empty are removed up to the root; the return value
// counts the listed files that could not be removed.
TEST(SupprimerFichiersListes, CompteLesRestesEtRetireLesDossiersVides) {
    DossierTemp d;
    ecrire(d / "2026-11" / "a.png", "a");
    ecrire(d / "2026-12" / "b" / "c.png", "c");
    ecrire(d / "2026-12" / "garde.txt", "reste");
    // Of the three listed files, two are removed and the one that does not exist is the single
    // remainder counted.
    const auto restes =
        supprimer_fichiers_listes(d.chemin(), chemins({"2026-11/a.png", "2026-12/b/c.png", "2026-12/absent.png"}));
    EXPECT_EQ(restes, 1u) << "a missing file counts";
    // b and 2026-11 go because they became empty, while 2026-12 stays for garde.txt.
    EXPECT_EQ(arbre(d.chemin()),
              (std::map<std::string, std::string>{{"2026-12", "/"}, {"2026-12/garde.txt", "reste"}}));
}

TEST(DeplacementDossier, ChoisirPuisDeplacerLaBibliotheque) {
    Monde m;
    m.remplir();
    // A main window is created so that the picker request gets an owner.
    ASSERT_TRUE(m.t.fenetres.creer({.label = "principale"}));
    const auto avant = arbre(m.vieux);

    const auto choix = m.choisir(m.neuf);
    // fichiers counts the five CAPTURES entries only; strangers are not counted and no folder is
    // made yet.
    EXPECT_EQ(choix.dump(), R"({"cible":")" + m.neuf.string() + R"(","fichiers":5})");
    const auto demandes = m.t.choix_dossier.demandes();
    ASSERT_EQ(demandes.size(), 1u);
    EXPECT_EQ(demandes[0].titre, "Nouveau dossier des captures");
    EXPECT_EQ(demandes[0].proprietaire, "principale");
    EXPECT_EQ(arbre(m.vieux), avant) << "choosing moves nothing";
    EXPECT_FALSE(fs::exists(m.neuf));

    // The move command answers with the new folder's path.
    const auto r = m.deplacer(m.neuf.string());
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(json_de(r), m.neuf.string());

    // Month folders, the nested sous folder and corbeille are recreated in the target along with
    // the files.
    std::map<std::string, std::string> attendu_neuf{
        {"2026-11", "/"}, {"2026-12", "/"}, {"2026-12/sous", "/"}, {"corbeille", "/"}};
    for (const auto& [p, c] : CAPTURES) attendu_neuf[p] = c;
    EXPECT_EQ(arbre(m.neuf), attendu_neuf);
    // What is not a capture stays, and keeps the old folder.
    std::map<std::string, std::string> attendu_vieux{
        {"2026-1", "/"}, {"2026_12", "/"}, {"Corbeille", "/"}, {"notes", "/"}};
    for (const auto& [p, c] : ETRANGERS) attendu_vieux[p] = c;
    EXPECT_EQ(arbre(m.vieux), attendu_vieux);

    // A successful move updates the stored setting and the in-memory folder, emits one change
    // event, and grants the asset scope the new folder.
    EXPECT_EQ(m.reglage(), m.neuf.string());
    EXPECT_EQ(m.dossier_courant(), m.neuf);
    EXPECT_EQ(m.t.evenements.compter("captures://changee"), 1u);
    EXPECT_EQ(m.t.asset.autorises().back(), m.neuf);
    // The next resolution makes and grants the new folder itself.
    const auto accordes = m.t.asset.autorises().size();
    EXPECT_EQ(*resoudre_dossier_captures(*m.t.app), m.neuf);
    EXPECT_EQ(m.t.asset.autorises().size(), accordes + 1);
    EXPECT_EQ(m.t.asset.autorises().back(), m.neuf);

    // One choice, one move: the same target again is refused.
    const auto encore = m.deplacer(m.neuf.string());
    ASSERT_FALSE(encore);
    EXPECT_EQ(encore.error(), "Choisissez d'abord le nouveau dossier.");
}

TEST(DeplacementDossier, PremierLancementPuisDossierVide) {
    Monde m;
    // No folder yet: showing it makes it.
    EXPECT_EQ(json_de(m.t.appeler("captures_dossier")), m.vieux.string());
    EXPECT_TRUE(fs::is_directory(m.vieux));
    EXPECT_EQ(m.choisir(m.neuf).dump(), R"({"cible":")" + m.neuf.string() + R"(","fichiers":0})");
    EXPECT_EQ(m.t.choix_dossier.demandes().at(0).proprietaire, std::nullopt) << "no main window, no owner";

    // With no files to carry, the move still succeeds and removes the now empty old folder.
    ASSERT_TRUE(m.deplacer(m.neuf.string()));
    EXPECT_FALSE(fs::exists(m.vieux)) << "the empty old folder goes";
    EXPECT_TRUE(fs::is_directory(m.neuf));
    EXPECT_EQ(m.reglage(), m.neuf.string());
}

TEST(DeplacementDossier, SeulLeDossierChoisiEstUneCible) {
    Monde m;
    m.remplir(false);
    const auto avant = arbre(m.vieux);
    const auto autre = m.t.dossier / "Public" / "www";
    // The ASSERT_FALSE inside the lambda returns only from the lambda, so the remaining calls
    // still run.
    const auto refuse = [&](const std::string& cible, const std::string& quand) {
        const auto r = m.deplacer(cible);
        ASSERT_FALSE(r) << quand;
        EXPECT_EQ(r.error(), "Choisissez d'abord le nouveau dossier.") << quand;
    };

    refuse(m.neuf.string(), "no folder chosen yet");
    m.choisir(m.neuf);
    refuse(autre.string(), "another folder than the chosen one");
    // The target is compared with the chosen path as text, so a trailing slash or a relative path
    // is not the same target.
    refuse(m.neuf.string() + "/", "the chosen folder written otherwise");
    refuse("Ailleurs/Nouveau", "a relative path");

    // A later choice replaces the earlier one, even when it ends in nothing.
    m.t.choix_dossier.repondre(std::optional<fs::path>());
    EXPECT_EQ(json_de(m.t.appeler("captures_choisir_dossier")), nullptr) << "cancelled";
    refuse(m.neuf.string(), "after a cancelled choice");
    m.choisir(m.neuf);
    // A folder inside the old one fails the target checks, and that refused choice clears the
    // earlier one too.
    m.t.choix_dossier.choisir_dossier(m.vieux / "2026-12");
    EXPECT_FALSE(m.t.appeler("captures_choisir_dossier")) << "refused by the checks";
    refuse(m.neuf.string(), "after a refused choice");

    // None of the refusals touched the disk, the setting or the events.
    EXPECT_EQ(arbre(m.vieux), avant);
    EXPECT_FALSE(fs::exists(m.neuf));
    EXPECT_FALSE(fs::exists(autre));
    EXPECT_EQ(m.reglage(), m.vieux.string());
    EXPECT_EQ(m.t.evenements.compter("captures://changee"), 0u);
}

TEST(DeplacementDossier, ChoixRefuse) {
    Monde m;
    m.remplir(false);
    // An error from the picker is passed on, prefixed with "Dossier illisible : ".
    m.t.choix_dossier.repondre(Erreur("smb://serveur/partage n'est pas un dossier local"));
    auto r = m.t.appeler("captures_choisir_dossier");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Dossier illisible : smb://serveur/partage n'est pas un dossier local");

    // A file already at one of the capture paths in the target makes the choice itself fail, and
    // no choice is recorded.
    ecrire(m.neuf / "2026-11" / "20261101-101010-001.png", "déjà là");
    m.t.choix_dossier.choisir_dossier(m.neuf);
    r = m.t.appeler("captures_choisir_dossier");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              (m.neuf / "2026-11" / "20261101-101010-001.png").string() + " existe déjà : rien n'a été déplacé.");
    EXPECT_EQ(m.deplacer(m.neuf.string()).error(), "Choisissez d'abord le nouveau dossier.");
}

TEST(DeplacementDossier, UnEchecAvantLeReglageDefaitLesCopies) {
    struct Cas {
        const char* quoi;
        // Stands in for the system copy; n counts the calls from 1.
        std::function<std::expected<uint64_t, EchecCopie>(int n, const fs::path&, const fs::path&)> copier;
        // When true, the database lock is poisoned before the move, so the failure comes when the
        // setting is written, after every copy.
        bool base_empoisonnee;
        std::string erreur;  // {src} stands for the third file's source
    };
    const std::string troisieme = "2026-12/20261214-201530-123.png";
    // Copies normally; used for the case where only the database fails.
    const auto normale = [](int, const fs::path& s, const fs::path& c) { return copier_fichier(s, c); };
    const Cas cas[] = {
        {"the third copy fails half-way",
         [&](int n, const fs::path& s, const fs::path& c) -> std::expected<uint64_t, EchecCopie> {
             // Leaves a partial file at the destination and then reports a system error; the
             // roll-back must remove that partial file too.
             if (n != 3) return copier_fichier(s, c);
             ecrire(c, "png-");
             return std::unexpected(EchecCopie{"No space left on device"});
         },
         false, "Copie de {src} impossible : No space left on device"},
        {"the third copy comes out short",
         [&](int n, const fs::path& s, const fs::path& c) -> std::expected<uint64_t, EchecCopie> {
             // Writes 5 bytes, which is less than the source holds, and reports 5: the move must
             // compare the size with the source, not only with the count reported.
             if (n != 3) return copier_fichier(s, c);
             ecrire(c, "png-2");
             return 5;
         },
         false, "Copie incomplète de {src} : rien n'a été déplacé."},
        {"the third copy says more than it wrote",
         [&](int n, const fs::path& s, const fs::path& c) -> std::expected<uint64_t, EchecCopie> {
             // The copy is complete, but reporting one byte more than written must be treated as
             // an incomplete copy.
             auto r = copier_fichier(s, c);
             if (n == 3 && r) return *r + 1;
             return r;
         },
         false, "Copie incomplète de {src} : rien n'a été déplacé."},
        {"the database is poisoned", normale, true, "La base locale est dans un état incohérent."},
    };
    for (const auto& c : cas) {
        Monde m;
        m.remplir();
        const auto avant = arbre(m.vieux);
        // Throwing while the guard is held poisons the database lock; the empty catch lets the
        // test go on.
        if (c.base_empoisonnee) {
            try {
                auto g = m.t.app->etat<AppState>().base.verrouiller();
                throw std::runtime_error("panne");
            } catch (const std::runtime_error&) {
            }
        }
        int appels = 0;
        // appels counts from 1 across the whole move, so n == 3 is the third file in CAPTURES
        // order.
        const CopieFichier copieur = [&](const fs::path& s, const fs::path& d) { return c.copier(++appels, s, d); };
        // The move runs through en_tache and is handed the counting copier.
        const auto r = m.t.en_tache([&] { return deplacer_dossier_captures(*m.t.app, m.neuf, copieur); });
        ASSERT_FALSE(r) << c.quoi;
        std::string attendu = c.erreur;
        // 5 is the length of "{src}", which is replaced with the full source path of the third
        // file.
        if (auto i = attendu.find("{src}"); i != std::string::npos)
            attendu.replace(i, 5, (m.vieux / troisieme).string());
        EXPECT_EQ(r.error(), attendu) << c.quoi;

        // On every failure the copies and the folders made for them are removed, but not the
        // target folder, and the old folder, state, setting and events stay as they were.
        EXPECT_EQ(arbre(m.neuf), (std::map<std::string, std::string>{}))
            << c.quoi << ": copies and emptied folders removed";
        EXPECT_TRUE(fs::is_directory(m.neuf)) << c.quoi << ": the target itself stays";
        EXPECT_EQ(arbre(m.vieux), avant) << c.quoi;
        EXPECT_EQ(m.dossier_courant(), m.vieux) << c.quoi;
        EXPECT_EQ(m.reglage(), m.vieux.string()) << c.quoi;
        EXPECT_EQ(m.t.evenements.compter("captures://changee"), 0u) << c.quoi;
    }
}

TEST(DeplacementDossier, DossierImpossibleACreer) {
    Monde m;
    m.remplir(false);
    const auto avant = arbre(m.vieux);
    // A file stands where the target's month folder must go: the first month
    // is copied, then removed again; that file is not ours and stays.
    ecrire(m.neuf / "2026-12", "un fichier");
    // This move uses the default copier.
    auto r = m.t.en_tache([&] { return deplacer_dossier_captures(*m.t.app, m.neuf); });
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Création de " + (m.neuf / "2026-12").string() + " impossible : ")) << r.error();
    // Only the blocking file remains in the target after the roll-back.
    EXPECT_EQ(arbre(m.neuf), (std::map<std::string, std::string>{{"2026-12", "un fichier"}}));

    // A file stands where the target itself must go.
    ecrire(m.t.dossier / "occupe", "x");
    // The parent of the target is a file, so creating the target fails before anything is copied.
    r = m.t.en_tache([&] { return deplacer_dossier_captures(*m.t.app, m.t.dossier / "occupe" / "captures"); });
    ASSERT_FALSE(r);
    EXPECT_TRUE(
        r.error().starts_with("Création de " + (m.t.dossier / "occupe" / "captures").string() + " impossible : "))
        << r.error();

    EXPECT_EQ(arbre(m.vieux), avant);
    EXPECT_EQ(m.reglage(), m.vieux.string());
    EXPECT_EQ(m.dossier_courant(), m.vieux);
}

TEST(DeplacementDossier, UnFichierQuiResteNeFaitPasEchouerLeDeplacement) {
    Monde m;
    m.remplir(false);
    // While the last file is copied, the first one (already copied and
    // checked) becomes something that cannot be removed.
    const auto tenace = m.vieux / CAPTURES.front().first;
    int appels = 0;
    const CopieFichier copieur = [&](const fs::path& s, const fs::path& c) {
        // On the fifth and last copy, the first file, already copied, is replaced by a non-empty
        // folder at its path, so removing it afterwards fails.
        if (++appels == static_cast<int>(CAPTURES.size())) {
            fs::remove(tenace);
            ecrire(tenace / "dedans", "tenu");
        }
        return copier_fichier(s, c);
    };
    // The number of leftover files is reported only on standard error, so that stream is captured
    // and compared.
    testing::internal::CaptureStderr();
    const auto r = m.t.en_tache([&] { return deplacer_dossier_captures(*m.t.app, m.neuf, copieur); });
    const auto erreurs = testing::internal::GetCapturedStderr();
    // A leftover after the setting is written is not a failure: the move succeeds and the new
    // folder is current.
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(erreurs, "deplacement : 1 fichier(s) laisse(s) dans " + m.vieux.string() + "\n");
    // Only the stubborn path and its parent remain in the old folder; the other emptied folders
    // were removed.
    EXPECT_EQ(arbre(m.vieux), (std::map<std::string, std::string>{{"2026-11", "/"},
                                                                  {"2026-11/20261101-101010-001.png", "/"},
                                                                  {"2026-11/20261101-101010-001.png/dedans", "tenu"}}));
    // The copy of that first file is intact in the new folder.
    EXPECT_EQ(arbre(m.neuf).at(CAPTURES.front().first), CAPTURES.front().second);
    EXPECT_EQ(m.reglage(), m.neuf.string());
    EXPECT_EQ(m.dossier_courant(), m.neuf);
}

TEST(DeplacementDossier, UnFichierApparuPendantLaCopieNestJamaisEcraseNiRetire) {
    Monde m;
    m.remplir(false);
    // Someone else writes the third file's copy just before it is made.
    const auto copie_tierce = m.neuf / "2026-12" / "20261214-201530-123.png";
    int appels = 0;
    const CopieFichier copieur = [&](const fs::path& s, const fs::path& c) {
        // The file appears right before the third copy; the move must refuse instead of
        // overwriting it.
        if (++appels == 3) ecrire(copie_tierce, "à quelqu'un d'autre");
        return copier_fichier(s, c);
    };
    const auto r = m.t.en_tache([&] { return deplacer_dossier_captures(*m.t.app, m.neuf, copieur); });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), copie_tierce.string() + " existe déjà : rien n'a été déplacé.");
    // The roll-back removes the move's own copies and the folders left empty, but keeps the
    // foreign file and the folder that holds it.
    EXPECT_EQ(arbre(m.neuf), (std::map<std::string, std::string>{
                                 {"2026-12", "/"}, {"2026-12/20261214-201530-123.png", "à quelqu'un d'autre"}}));
}

TEST(DeplacementDossier, LesLiensDeDossiersNeSontNiCopiesNiVides) {
    Monde m;
    m.remplir(false);
    const auto dehors = m.t.dossier / "dehors";
    ecrire(dehors / "precieux.txt", "à garder");
    fs::create_directory_symlink(dehors, m.vieux / "2026-12" / "dehors");
    fs::create_directory_symlink("..", m.vieux / "corbeille" / "boucle");
    fs::create_directory_symlink(dehors, m.vieux / "2027-01");

    // The choice counts five files, so no link is counted.
    EXPECT_EQ(m.choisir(m.neuf)["fichiers"], 5);
    const auto r = m.deplacer(m.neuf.string());
    ASSERT_TRUE(r) << r.error();

    EXPECT_EQ(arbre(dehors), (std::map<std::string, std::string>{{"precieux.txt", "à garder"}}))
        << "the link's target is intact";
    const auto neuf = arbre(m.neuf);
    EXPECT_EQ(neuf.count("2026-12/dehors"), 0u);
    EXPECT_EQ(neuf.count("corbeille/boucle"), 0u);
    EXPECT_EQ(neuf.count("2027-01"), 0u);
    // The links stay where they were, and with them their folders.
    EXPECT_EQ(arbre(m.vieux), (std::map<std::string, std::string>{{"2026-12", "/"},
                                                                  {"2026-12/dehors", "-> " + dehors.string()},
                                                                  {"2027-01", "-> " + dehors.string()},
                                                                  {"corbeille", "/"},
                                                                  {"corbeille/boucle", "-> .."}}));
}

TEST(DeplacementDossier, TientLesCapturesEnAttenteJusquALaFin) {
    Monde m;
    m.remplir(false);
    CopieRetenue retenue;
    std::optional<Resultat<std::string>> fin;
    // This thread calls the move directly, not through en_tache, so the test thread stays free to
    // probe the locks.
    std::thread deplacement([&] { fin = deplacer_dossier_captures(*m.t.app, m.neuf, retenue.copieur()); });
    // From here until the release, the move holds the captures write lock.
    retenue.attendre_entree();

    // The update installation's attempt fails at once.
    EXPECT_FALSE(m.etat.ecriture.essayer_ecrire().has_value());
    // A store and a resolution wait, then go on with the new folder.
    std::atomic<bool> lu{false};
    std::optional<Resultat<fs::path>> resolu;
    // lire_etat_captures must block while the move holds the write lock; lu turns true only once
    // it gets through.
    std::thread enregistrement([&] {
        auto g = lire_etat_captures(m.etat);
        lu = true;
    });
    std::thread resolution([&] { resolu = resoudre_dossier_captures(*m.t.app); });
    // Waits until the store has either got through or been counted as a blocked reader; only the
    // second may happen.
    ASSERT_TRUE(attendre_que([&] { return lu.load() || m.etat.ecriture.lecteurs_bloques() == 1; }));
    EXPECT_FALSE(lu.load()) << "a store waits for the move";

    // The release lets the move finish; the joins then wait for the store and the resolution that
    // were waiting.
    retenue.relacher();
    deplacement.join();
    enregistrement.join();
    resolution.join();
    ASSERT_TRUE(fin && *fin) << (fin ? fin->error() : "");
    EXPECT_TRUE(lu.load());
    ASSERT_TRUE(resolu && *resolu);
    // The waiting resolution sees the new folder, not the one it started with.
    EXPECT_EQ(**resolu, m.neuf);
    EXPECT_TRUE(m.etat.ecriture.essayer_ecrire().has_value()) << "released at the end";

    // Throwing while the write guard is held poisons the captures lock, and a later move must
    // refuse it with its own message.
    try {
        auto g = m.etat.ecriture.ecrire();
        throw std::runtime_error("panne");
    } catch (const std::runtime_error&) {
    }
    const auto r = m.t.en_tache([&] { return deplacer_dossier_captures(*m.t.app, m.t.dossier / "encore"); });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "L'état des captures est incohérent.");
}

TEST(DeplacementDossier, MontrerEtOuvrirLeDossier) {
    Monde m;
    // With no file manager set, opening fails with a message.
    auto r = m.t.appeler("captures_ouvrir_dossier");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Ouverture du dossier impossible : aucun gestionnaire de fichiers");

    ExplorateurFaux explorateur;
    m.t.app->definir_explorateur(explorateur);
    r = m.t.appeler("captures_ouvrir_dossier");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(json_de(r), m.vieux.string());
    // The folder is created before it is opened, and exactly one open is requested.
    EXPECT_EQ(explorateur.ouverts(), std::vector<fs::path>{m.vieux}) << "made before it is opened";

    // The file manager's refusal is passed on in full after the same prefix.
    explorateur.refus =
        "xdg-open impossible à lancer (Failed to execute child process “xdg-open” (No such file or directory))";
    r = m.t.appeler("captures_ouvrir_dossier");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              "Ouverture du dossier impossible : xdg-open impossible à lancer (Failed to execute child process "
              "“xdg-open” (No such file or directory))");
}
