// The program as a process: instance kinds, start failures, second launch, quit.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "outils/dossier_temp.hpp"
#include "outils/processus.hpp"

using namespace pixomare;
using namespace std::chrono_literals;
using test::Processus;

namespace {

// The instance variable is set per call, and WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS is given as
// nullopt alongside it.
struct Bac {
    test::DossierTemp d;
    std::map<std::string, std::optional<std::string>> env(std::optional<std::string> instance = std::nullopt) const {
        return {{"XDG_DATA_HOME", (d / "donnees").string()},
                {"XDG_CONFIG_HOME", (d / "config").string()},
                {"XDG_RUNTIME_DIR", d.chemin().string()},
                {"PIXOMARE_INSTANCE", instance},
                {"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", std::nullopt}};
    }
    // The database of an identifier sits under XDG_DATA_HOME; the development instance uses the
    // identifier with "-dev" appended.
    std::filesystem::path base(const std::string& id = "fr.talvene.pixomare") const {
        return d / "donnees" / id / "pixomare.db";
    }
};

// A line of the output starts with `debut`: the toolkit may write its own
// warnings first (an absent accessibility bus).
bool une_ligne_commence_par(const std::string& sortie, const std::string& debut) {
    // Only the first occurrence is checked: if it falls mid-line, the result is false even when a
    // later one starts a line.
    const auto i = sortie.find(debut);
    return i == 0 || (i != std::string::npos && sortie[i - 1] == '\n');
}

}  // namespace

TEST(Demarrage, VariableInstanceRefuseeSortAvecDeux) {
    // "DEV" and "dev " show that the match is exact in case and spacing; each must exit with code
    // 2 and this exact message.
    for (std::string valeur : {"DEV", "dev ", "prod"}) {
        Bac bac;
        Processus p(PIXOMARE_BINAIRE, {}, bac.env(valeur), bac.d / "p");
        ASSERT_EQ(p.attendre(20s), 2) << valeur;
        EXPECT_EQ(p.sortie_erreur(), "PIXOMARE_INSTANCE vaut « " + valeur +
                                         " » : seule la valeur « dev » est reconnue, Pixomare ne démarre pas.\n");
        // The refusal comes before any folder is created under XDG_DATA_HOME.
        EXPECT_FALSE(std::filesystem::exists(bac.d / "donnees")) << "nothing is created before the refusal";
    }
}

TEST(Demarrage, TourneJusquALaDemandeDArretEtSortAvecZero) {
    // Unset, empty and non-UTF-8 values all run as the normal instance, whose database is awaited
    // at the default path.
    for (std::optional<std::string> instance :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("\xFF")}) {
        Bac bac;
        Processus p(PIXOMARE_BINAIRE, {}, bac.env(instance), bac.d / "p");
        ASSERT_TRUE(test::attendre_que([&] { return std::filesystem::exists(bac.base()); }));
        // No exit code after 300 ms means the process is still running.
        EXPECT_FALSE(p.attendre(300ms).has_value()) << "the main loop keeps running";
        p.signaler(SIGTERM);
        EXPECT_EQ(p.attendre(20s), 0) << p.sortie_erreur();
    }
}

TEST(Demarrage, SecondLancementSortAvecZeroEtInstanceDevACote) {
    Bac bac;
    Processus premier(PIXOMARE_BINAIRE, {}, bac.env(), bac.d / "premier");
    ASSERT_TRUE(test::attendre_que([&] { return std::filesystem::exists(bac.base()); }));

    // The second launch with extra arguments exits 0, while the first keeps running.
    Processus second(PIXOMARE_BINAIRE, {"--peu-importe"}, bac.env(), bac.d / "second");
    EXPECT_EQ(second.attendre(20s), 0) << second.sortie_erreur();
    EXPECT_FALSE(premier.attendre(100ms).has_value());

    // A development instance has its own key, folder and database.
    Processus dev(PIXOMARE_BINAIRE, {}, bac.env("dev"), bac.d / "dev");
    ASSERT_TRUE(test::attendre_que([&] { return std::filesystem::exists(bac.base("fr.talvene.pixomare-dev")); }));
    EXPECT_FALSE(dev.attendre(300ms).has_value()) << dev.sortie_erreur();
    EXPECT_FALSE(premier.attendre(10ms).has_value());
    dev.signaler(SIGTERM);
    premier.signaler(SIGTERM);
    EXPECT_EQ(dev.attendre(20s), 0);
    EXPECT_EQ(premier.attendre(20s), 0);
}

TEST(Demarrage, BaseIllisibleArreteLeDemarrageSansToucherAuFichier) {
    {
        // A folder where the database file should be.
        Bac bac;
        // A folder sits where the database file should be, so opening it must fail.
        std::filesystem::create_directories(bac.base());
        Processus p(PIXOMARE_BINAIRE, {}, bac.env(), bac.d / "p");
        const auto code = p.attendre(20s);
        ASSERT_TRUE(code.has_value());
        EXPECT_NE(*code, 0);
        EXPECT_NE(*code, 2);
        EXPECT_TRUE(une_ligne_commence_par(
            p.sortie_erreur(), "Pixomare n'a pas pu démarrer: Base " + bac.base().string() + " impossible à ouvrir : "))
            << p.sortie_erreur();
        // The folder is still there after the failed start.
        EXPECT_TRUE(std::filesystem::is_directory(bac.base()));
    }
    {
        // A file that is not a database.
        Bac bac;
        std::filesystem::create_directories(bac.base().parent_path());
        const std::string contenu(4096, 'x');
        // One page of 'x', which has no database header.
        std::ofstream(bac.base()) << contenu;
        Processus p(PIXOMARE_BINAIRE, {}, bac.env(), bac.d / "p");
        const auto code = p.attendre(20s);
        ASSERT_TRUE(code.has_value());
        EXPECT_NE(*code, 0);
        EXPECT_NE(*code, 2);
        // Only the general prefix is checked here, since the cause of a non-database file is
        // covered in detail elsewhere.
        EXPECT_TRUE(une_ligne_commence_par(p.sortie_erreur(), "Pixomare n'a pas pu démarrer: ")) << p.sortie_erreur();
        std::ifstream f(bac.base());
        std::string relu((std::istreambuf_iterator<char>(f)), {});
        // The file must be reread byte for byte as written.
        EXPECT_EQ(relu, contenu);
    }
}
