// Launch at login: the autostart entry's Exec value, the entry itself, the
// start-up task and the two commands.
#include <gio/gdesktopappinfo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "application/lancement/commandes_lancement.hpp"
#include "application/lancement/lancement.hpp"
#include "application/maj/maj.hpp"
#include "application/taches_demarrage.hpp"
#include "faux/application_test.hpp"
#include "outils/processus.hpp"
#include "plateforme/entree_demarrage.hpp"
#include "plateforme/linux/ligne_exec.hpp"
#include "plateforme/programme.hpp"

using namespace pixomare;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Reads the file as raw bytes; a missing file gives an empty string.
std::string lire_fichier(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// What a desktop reads from an entry file: GLib's key-file unescaping and
// its shell-style argument split, then the launcher's "%%" to "%".
std::optional<std::string> programme_selon_glib(const std::string& texte_fichier) {
    g_autoptr(GKeyFile) f = g_key_file_new();
    if (!g_key_file_load_from_data(f, texte_fichier.data(), texte_fichier.size(), G_KEY_FILE_NONE, nullptr))
        return std::nullopt;
    g_autofree char* exec = g_key_file_get_string(f, "Desktop Entry", "Exec", nullptr);
    if (!exec) return std::nullopt;
    int argc = 0;
    g_auto(GStrv) argv = nullptr;
    // argc must be 1: the entries under test hold only the program, so an Exec value that splits
    // into several words is rejected.
    if (!g_shell_parse_argv(exec, &argc, &argv, nullptr) || argc != 1) return std::nullopt;
    std::string programme;
    // Collapses "%%" into "%"; for example, "100%%/p" becomes "100%/p". Other % sequences are kept
    // as they are.
    for (const char* c = argv[0]; *c; ++c) {
        programme += *c;
        if (c[0] == '%' && c[1] == '%') ++c;
    }
    return programme;
}

// A read error fails the check with its errno; both a missing entry and an error yield nullopt.
std::optional<fs::path> lu(const EntreeDemarrage& e) {
    const auto r = e.lire();
    EXPECT_TRUE(r.has_value()) << "errno " << r.error();
    return r ? *r : std::nullopt;
}

struct Lancement : ::testing::Test {
    test::ApplicationDeTest t{true, false};
    fs::path config = t.dossier / "config";
    fs::path entree = config / "autostart" / "Pixomare.desktop";

    void SetUp() override {
        // Points the configuration into the test folder, so the entry lands at
        // config/autostart/Pixomare.desktop.
        t.env.variables["XDG_CONFIG_HOME"] = config.string();
        enregistrer_commandes_lancement(t.app->commandes());
    }
    std::string reglage() {
        auto g = t.app->etat<AppState>().base.verrouiller();
        // Dereferences the stored setting directly, so the setting must exist when this is called.
        return *lire_reglage(**g, CLE_DEMARRAGE_WINDOWS);
    }
    void poser_reglage(const std::string& v) {
        auto g = t.app->etat<AppState>().base.verrouiller();
        ASSERT_TRUE(ecrire_reglage(**g, CLE_DEMARRAGE_WINDOWS, v));
    }
    std::optional<fs::path> programme_de_l_entree() { return lu(*entree_demarrage_session(t.env, "Pixomare")); }
};

}  // namespace

TEST(LigneExec, CheminsDifficilesRelusParUnBureauCommeParNous) {
    struct Cas {
        std::string chemin;
        std::optional<std::string> attendu;  // the exact Exec value, when worth stating
    };
    const Cas cas[] = {
        {"/usr/bin/pixomare", "\"/usr/bin/pixomare\""},
        {"/opt/Mon Appli/pixomare", "\"/opt/Mon Appli/pixomare\""},
        {"/a b/\"q\"\\$%", R"("/a b/\\"q\\"\\\\\\$%%")"},
        {"/tmp/l'appli `x` $HOME/100%/p", std::nullopt},
        {"/tmp/é\tn\nr\r/p", R"("/tmp/é\tn\nr\r/p")"},
        {" /début espace", std::nullopt},
        {"/fin\\", R"("/fin\\\\")"},
    };
    for (const auto& c : cas) {
        const auto exec = ligne_exec(c.chemin);
        ASSERT_TRUE(exec.has_value()) << c.chemin;
        if (c.attendu) {
            EXPECT_EQ(*exec, *c.attendu) << c.chemin;
        }
        // Our own reader and GLib's must both give back exactly the original path.
        EXPECT_EQ(programme_de_ligne_exec(*exec), c.chemin);
        EXPECT_EQ(programme_selon_glib("[Desktop Entry]\nType=Application\nName=P\nExec=" + *exec + "\n"), c.chemin)
            << *exec;
    }
}

TEST(LigneExec, CheminsIntraduisiblesEtValeursMalFormees) {
    // Non-UTF-8 bytes, the control byte 0x01, DEL and an empty path cannot be written and give
    // EILSEQ.
    for (std::string chemin :
         {std::string("/tmp/\xFF"), std::string("/tmp/a\x01"), std::string("/tmp/\x7F"), std::string()})
        EXPECT_EQ(ligne_exec(chemin), std::unexpected(EILSEQ)) << chemin;
    // Each of these values gives EINVAL: an unclosed quote, a stray quote, a field code such as
    // %f, a bare escape, and empty, blank or empty-quoted values.
    for (std::string valeur : {R"("/sans/fin)", R"("/a\\q")", R"("/a"b)", "/prog%f", R"(\x)", "", "  ", R"("")"})
        EXPECT_EQ(programme_de_ligne_exec(valeur), std::unexpected(EINVAL)) << valeur;
    // Unquoted, the program is the first word; quoted, leading blanks are skipped, \s is read as a
    // space, and a trailing %u is allowed.
    EXPECT_EQ(programme_de_ligne_exec(R"(/usr/bin/prog --arg)"), "/usr/bin/prog");
    EXPECT_EQ(programme_de_ligne_exec(R"(  "/a\sb" %u)"), "/a b");
}

TEST_F(Lancement, EntreeEcriteRelueEtSupprimee) {
    // The path holds a quote, backticks, a dollar, spaces and a percent sign.
    const fs::path programme = "/opt/Pixo \"mare\"/bin/pix`o`$mare 50%";
    auto e = entree_demarrage_session(t.env, "Pixomare");
    // No entry file counts as a successful read with no program.
    EXPECT_EQ(lu(*e), std::nullopt) << "no entry yet";
    ASSERT_TRUE(e->ecrire(programme));
    EXPECT_EQ(lu(*e), programme);

    EXPECT_EQ(programme_selon_glib(lire_fichier(entree)), programme.string());

    // A desktop launches exactly that program from the entry.
    const fs::path reel = t.dossier / "Pixo \"mare\"" / "pix`o`$mare \\ x";
    fs::create_directories(reel.parent_path());
    // The script touches "$0.lance", proving the desktop launched exactly this path.
    std::ofstream(reel) << "#!/bin/sh\ntouch \"$0.lance\"\n";
    fs::permissions(reel, fs::perms::owner_all);
    ASSERT_TRUE(e->ecrire(reel));
    // GLib parses the entry file; nullptr means it rejected the file.
    g_autoptr(GDesktopAppInfo) info = g_desktop_app_info_new_from_filename(entree.c_str());
    ASSERT_NE(info, nullptr) << lire_fichier(entree);
    EXPECT_STREQ(g_app_info_get_name(G_APP_INFO(info)), "Pixomare");
    g_autoptr(GError) err = nullptr;
    ASSERT_TRUE(g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &err)) << err->message;
    EXPECT_TRUE(test::attendre_que([&] { return fs::exists(reel.string() + ".lance"); }));

    // Rewriting replaces the entry; nothing else is left in the folder.
    ASSERT_TRUE(e->ecrire("/usr/bin/pixomare"));
    EXPECT_EQ(lu(*e), fs::path("/usr/bin/pixomare"));
    // Exactly one file remains in autostart, so no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(entree.parent_path()), fs::directory_iterator()), 1);

    ASSERT_TRUE(e->supprimer());
    EXPECT_FALSE(fs::exists(entree));
    // Deleting an absent entry must still succeed.
    EXPECT_TRUE(e->supprimer()) << "an absent entry is no error";
}

TEST_F(Lancement, DossierDeConfigurationSelonLEnvironnement) {
    struct Cas {
        std::optional<std::string> xdg, home;
        std::optional<fs::path> dossier;
    };
    const fs::path maison = t.dossier / "maison";
    // XDG_CONFIG_HOME is used only when it is non-empty and absolute; otherwise HOME/.config is
    // used. With neither set, writing gives ENOENT.
    const Cas cas[] = {
        {config.string(), maison.string(), config / "autostart"},
        {std::nullopt, maison.string(), maison / ".config" / "autostart"},
        {"", maison.string(), maison / ".config" / "autostart"},
        {"relatif/config", maison.string(), maison / ".config" / "autostart"},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cas) {
        test::EnvironnementFaux env;
        if (c.xdg) env.variables["XDG_CONFIG_HOME"] = *c.xdg;
        if (c.home) env.variables["HOME"] = *c.home;
        auto e = entree_demarrage_session(env, "Pixomare");
        const auto r = e->ecrire("/usr/bin/pixomare");
        if (!c.dossier) {
            EXPECT_EQ(r, std::unexpected(ENOENT));
            continue;
        }
        ASSERT_TRUE(r) << c.dossier->string();
        EXPECT_TRUE(fs::exists(*c.dossier / "Pixomare.desktop")) << c.dossier->string();
        ASSERT_TRUE(e->supprimer());
    }
}

TEST_F(Lancement, PremierDemarrageEnregistreUnEtEcritLEntree) {
    // With no stored setting, the first start stores "1" and writes the entry with the program's
    // own path.
    appliquer_demarrage_windows(*t.app);
    EXPECT_EQ(reglage(), "1");
    EXPECT_EQ(programme_de_l_entree(), std::optional<fs::path>(*chemin_programme()));
    EXPECT_EQ(test::json_de(t.appeler("demarrage_lire")), true);

    // Every start rewrites it, so the entry follows a moved program.
    ASSERT_TRUE(entree_demarrage_session(t.env, "Pixomare")->ecrire("/ancien/chemin"));
    // An entry pointing elsewhere is rewritten to the current path.
    appliquer_demarrage_windows(*t.app);
    EXPECT_EQ(programme_de_l_entree(), std::optional<fs::path>(*chemin_programme()));
}

TEST_F(Lancement, ZeroLaisseUneEntreePerimeeIntacte) {
    poser_reglage("0");
    ASSERT_TRUE(entree_demarrage_session(t.env, "Pixomare")->ecrire("/perime/pixomare"));
    const std::string avant = lire_fichier(entree);
    appliquer_demarrage_windows(*t.app);
    EXPECT_EQ(lire_fichier(entree), avant);
    EXPECT_EQ(reglage(), "0");
    EXPECT_EQ(test::json_de(t.appeler("demarrage_lire")), false);
}

TEST_F(Lancement, LectureDuReglage) {
    // Only the exact string "0" means off: empty, "false", padded values and "00" all count as on.
    for (const auto& [valeur, actif] : std::vector<std::pair<std::string, bool>>{
             {"", true}, {"1", true}, {"false", true}, {"1 ", true}, {"0 ", true}, {"00", true}, {"0", false}}) {
        poser_reglage(valeur);
        EXPECT_EQ(test::json_de(t.appeler("demarrage_lire")), actif) << "« " << valeur << " »";
    }
}

TEST_F(Lancement, ReglerEnleveOuPoseLEntreeEtLeReglage) {
    ASSERT_TRUE(entree_demarrage_session(t.env, "Pixomare")->ecrire("/usr/bin/pixomare"));
    // Turning off removes the entry, stores "0" and answers with the new state.
    EXPECT_EQ(test::json_de(t.appeler("demarrage_regler", {{"actif", false}})), false);
    EXPECT_FALSE(fs::exists(entree));
    EXPECT_EQ(reglage(), "0");

    EXPECT_EQ(test::json_de(t.appeler("demarrage_regler", {{"actif", false}})), false) << "no entry: still fine";
    EXPECT_EQ(reglage(), "0");

    EXPECT_EQ(test::json_de(t.appeler("demarrage_regler", {{"actif", true}})), true);
    EXPECT_EQ(programme_de_l_entree(), std::optional<fs::path>(*chemin_programme()));
    EXPECT_EQ(reglage(), "1");

    // A non-boolean actif is refused, and the setting keeps its value.
    EXPECT_FALSE(t.appeler("demarrage_regler", {{"actif", "oui"}})) << "argument error";
    EXPECT_EQ(reglage(), "1");
}

TEST_F(Lancement, EntreeRefuseeLaisseLeReglage) {
    poser_reglage("0");
    // A file where the autostart folder should be.
    fs::create_directories(config);
    // A file at the autostart path makes the write fail with ENOTDIR, which appears in the
    // message. The setting stays "0", since it is only written after the entry.
    std::ofstream(config / "autostart") << "x";
    const auto r = t.appeler("demarrage_regler", {{"actif", true}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              "Lancement avec la session non réglé (erreur " + std::to_string(ENOTDIR) + " de l'entrée de démarrage).");
    EXPECT_EQ(reglage(), "0");

    // The start-up task says so on the error stream and runs on.
    poser_reglage("");
    // With the setting "" (on), the task prints the same message plus a newline on the error
    // stream, and still stores "1".
    testing::internal::CaptureStderr();
    appliquer_demarrage_windows(*t.app);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), r.error() + "\n");
    EXPECT_EQ(reglage(), "1");
}

TEST_F(Lancement, BaseIncoherente) {
    // Throws while the base guard is held; afterwards both commands answer BASE_INCOHERENTE.
    try {
        auto g = t.app->etat<AppState>().base.verrouiller();
        throw std::runtime_error("panne");
    } catch (const std::runtime_error&) {
    }
    for (auto [nom, args] : std::vector<std::pair<std::string, Json>>{{"demarrage_lire", Json::object()},
                                                                      {"demarrage_regler", {{"actif", true}}}}) {
        const auto r = t.appeler(nom, args);
        ASSERT_FALSE(r) << nom;
        EXPECT_EQ(r.error(), BASE_INCOHERENTE);
    }
    // Unreadable counts as off: silent, nothing written.
    ASSERT_TRUE(entree_demarrage_session(t.env, "Pixomare")->supprimer());
    // A setting that cannot be read counts as off: nothing is printed and no entry is written.
    testing::internal::CaptureStderr();
    appliquer_demarrage_windows(*t.app);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(fs::exists(entree));
}

TEST(LancementDev, InstanceDeDeveloppementNeToucheJamaisLEntree) {
    test::ApplicationDeTest t{true, true};
    const fs::path config = t.dossier / "config";
    t.env.variables["XDG_CONFIG_HOME"] = config.string();
    enregistrer_commandes_lancement(t.app->commandes());
    t.app->etats().enregistrer<EtatMajs>(ServicesMaj{});

    // get() waits for the tasks to finish before the checks.
    ASSERT_TRUE(demarrer_taches_maj_et_demarrage(*t.app, true).get());
    appliquer_demarrage_windows(*t.app);
    // The commands answer as if applied, and the setting reaches "1", yet no configuration folder
    // ever appears.
    EXPECT_EQ(test::json_de(t.appeler("demarrage_regler", {{"actif", true}})), true);
    EXPECT_EQ(test::json_de(t.appeler("demarrage_regler", {{"actif", false}})), false);
    EXPECT_EQ(test::json_de(t.appeler("demarrage_regler", {{"actif", true}})), true);
    {
        auto g = t.app->etat<AppState>().base.verrouiller();
        EXPECT_EQ(*lire_reglage(**g, CLE_DEMARRAGE_WINDOWS), "1");
    }
    EXPECT_FALSE(fs::exists(config)) << "nothing created, changed or removed";
}

// The real program: a normal instance writes its own path into the entry
// at start-up; a development instance never does.
TEST(LancementProgramme, LeProgrammeEcritSonCheminAuDemarrage) {
    test::DossierTemp d;
    // Each process gets its own data, configuration and runtime folders under its own name.
    auto env = [&](const std::string& nom, std::optional<std::string> instance) {
        return std::map<std::string, std::optional<std::string>>{
            {"XDG_DATA_HOME", (d / nom / "donnees").string()},
            {"XDG_CONFIG_HOME", (d / nom / "config").string()},
            {"XDG_RUNTIME_DIR", (d / nom).string()},
            {"PIXOMARE_INSTANCE", instance},
            {"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", std::nullopt}};
    };
    fs::create_directories(d / "normale");
    fs::create_directories(d / "dev");
    test::Processus normale(PIXOMARE_BINAIRE, {}, env("normale", std::nullopt), d / "normale" / "p");
    test::Processus dev(PIXOMARE_BINAIRE, {}, env("dev", "dev"), d / "dev" / "p");
    const fs::path entree = d / "normale" / "config" / "autostart" / "Pixomare.desktop";
    ASSERT_TRUE(test::attendre_que([&] { return fs::exists(entree); })) << normale.sortie_erreur();
    // The entry must hold the canonical path of the binary.
    EXPECT_EQ(programme_selon_glib(lire_fichier(entree)), fs::canonical(PIXOMARE_BINAIRE).string());
    ASSERT_TRUE(test::attendre_que(
        [&] { return fs::exists(d / "dev" / "donnees" / "fr.talvene.pixomare-dev" / "pixomare.db"); }));
    // Expected to time out: the development instance creates no configuration folder within a
    // second.
    EXPECT_FALSE(test::attendre_que([&] { return fs::exists(d / "dev" / "config"); }, 1s));
    normale.signaler(SIGTERM);
    dev.signaler(SIGTERM);
    EXPECT_EQ(normale.attendre(20s), 0);
    EXPECT_EQ(dev.attendre(20s), 0);
}
