// The folder opener against a stand-in xdg-open found on PATH.
#include "plateforme/ouverture_dossier.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "outils/dossier_temp.hpp"
#include "outils/processus.hpp"

using namespace pixomare;
namespace fs = std::filesystem;

TEST(OuvertureDossier, LeCheminEstUnSeulArgumentSansShell) {
    test::DossierTemp d;
    const auto outils = d / "bin";
    const auto recu = d / "recu.txt";
    fs::create_directories(outils);
    {
        std::ofstream script(outils / "xdg-open");
        // The script writes its argument count, then each argument on its own line, to a temporary
        // file and renames it into place, so the wait below never reads a half-written file; "1\n"
        // followed by the path proves the path arrived as exactly one argument.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << recu.string() << ".tmp'\nmv '" << recu.string() << ".tmp' '"
               << recu.string() << "'\n";
    }
    fs::permissions(outils / "xdg-open", fs::perms::owner_all);
    const std::string ancien_path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (outils.string() + ":" + ancien_path).c_str(), 1);

    // Characters a shell would read: a space, quotes, a substitution, a glob.
    const auto dossier = d / "Mes captures 'à $(touch pirate)' *";
    fs::create_directories(dossier);
    auto ouverture = creer_ouverture_dossier();
    ASSERT_TRUE(ouverture->ouvrir(dossier));
    ASSERT_TRUE(test::attendre_que([&] { return fs::exists(recu); }));
    std::ifstream f(recu);
    std::stringstream s;
    s << f.rdbuf();
    EXPECT_EQ(s.str(), "1\n" + dossier.string() + "\n");
    // Had a shell parsed the path, the $(touch pirate) substitution would have created a file
    // named pirate in the temporary directory or in the working directory.
    EXPECT_FALSE(fs::exists(d / "pirate"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "pirate"));

    // No opener at all: the cause comes back.
    setenv("PATH", (d / "vide").c_str(), 1);
    const auto r = ouverture->ouvrir(dossier);
    setenv("PATH", ancien_path.c_str(), 1);
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().empty());
}
