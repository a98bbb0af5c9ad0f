// The main loop over GLib: what crosses from C into our code.
#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <string>

#include "plateforme/boucle.hpp"

using namespace pixomare;

TEST(BoucleGlib, UnTravailQuiLanceNeTraversePasLaBoucle) {
    // Neither a standard exception nor anything else may unwind into GLib:
    // each is written down and the loop goes on with the next work.
    auto boucle = creer_boucle_principale();
    int apres = 0;
    boucle->poster([] { throw 42; });
    boucle->poster([] { throw std::runtime_error("disque plein"); });
    boucle->poster([&] {
        ++apres;
        boucle->quitter(3);
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(boucle->executer(), 3);
    const std::string erreurs = testing::internal::GetCapturedStderr();
    EXPECT_EQ(apres, 1);
    EXPECT_NE(erreurs.find("Travail interrompu : erreur inconnue"), std::string::npos) << erreurs;
    EXPECT_NE(erreurs.find("Travail interrompu : disque plein"), std::string::npos) << erreurs;
}

TEST(BoucleGlib, LesSignauxVontALaBoucleVivante) {
    // A destroyed loop takes its signal sources with it: the signal reaches
    // the new loop only (under ASan, a source left behind is a use after free).
    creer_boucle_principale().reset();
    auto boucle = creer_boucle_principale();
    boucle->poster([] { std::raise(SIGTERM); });
    EXPECT_EQ(boucle->executer(), 0);
}
