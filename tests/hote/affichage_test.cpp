// Without an X11 display the program says so and stops, without crashing.
#include <gtest/gtest.h>

#include "outils/dossier_temp.hpp"
#include "outils/processus.hpp"

using namespace pixomare;
using namespace std::chrono_literals;

TEST(Affichage, SansEcranLeDemarrageEchoueAvecUnMessageClair) {
    struct Cas {
        std::optional<std::string> affichage;
        std::string cause;
    };
    // An empty `DISPLAY` must give the same cause as an unset one; a display name that is set but
    // unreachable gets its own message, quoting the name.
    const Cas cas[] = {
        {std::nullopt, "aucun écran X11 (la variable DISPLAY n'est pas définie)"},
        {std::string(""), "aucun écran X11 (la variable DISPLAY n'est pas définie)"},
        {std::string(":9999"), "l'écran X11 « :9999 » est inaccessible"},
    };
    for (const auto& c : cas) {
        // Each case gets a fresh temporary folder for its runtime and data directories.
        test::DossierTemp d;
        test::Processus p(PIXOMARE_BINAIRE, {},
                          {{"DISPLAY", c.affichage},
                           {"WAYLAND_DISPLAY", std::nullopt},
                           {"XDG_RUNTIME_DIR", d.chemin().string()},
                           {"XDG_DATA_HOME", (d / "donnees").string()},
                           {"PIXOMARE_INSTANCE", std::nullopt}},
                          d / "p");
        const auto code = p.attendre(20s);
        ASSERT_TRUE(code.has_value());
        // A positive status is required; a failure reported through a signal would not satisfy it.
        EXPECT_GT(*code, 0) << "an ordinary failure status, not a signal";
        EXPECT_NE(*code, 2);
        // The whole error output must be exactly this one line.
        EXPECT_EQ(p.sortie_erreur(), "Pixomare n'a pas pu démarrer: " + c.cause + "\n");
    }
}
