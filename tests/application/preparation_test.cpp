#include "application/preparation.hpp"

#include <gtest/gtest.h>

#include "captures/etat_captures.hpp"
#include "captures/texte.hpp"
#include "compagnons/etat_epingles.hpp"
#include "compagnons/pastille.hpp"
#include "faux/application_test.hpp"
#include "video/etat_video.hpp"

using namespace pixomare;

namespace {
std::filesystem::path dossier_captures(Application& app) { return **app.etat<EtatCaptures>().dossier.verrouiller(); }
std::string reglage(Application& app, const char* cle) {
    return *lire_reglage(**app.etat<AppState>().base.verrouiller(), cle);
}
}  // namespace

TEST(Preparation, DossierDesCapturesInstanceNormale) {
    test::ApplicationDeTest t(false);
    ASSERT_TRUE(preparer_application(false, *t.app));
    const auto attendu = t.dossier / "images" / "Pixomare";
    EXPECT_EQ(dossier_captures(*t.app), attendu);
    EXPECT_EQ(reglage(*t.app, "dossier_captures"), attendu.string());
    // Not by the set-up itself: by the first use, the text-recognition
    // worker's start on its own thread.
    EXPECT_TRUE(test::attendre_que([&] { return std::filesystem::exists(attendu); }));
    // The states are all there, and the pill is shown.
    EXPECT_TRUE(t.app->etats().essayer<EtatEpingles>() && t.app->etats().essayer<EtatVideo>());
    EXPECT_TRUE(t.fenetres.fenetres.at("pastille").visible);
}

TEST(Preparation, DossierDesCapturesInstanceDev) {
    test::ApplicationDeTest t(false);
    ASSERT_TRUE(preparer_application(true, *t.app));
    EXPECT_EQ(dossier_captures(*t.app), t.dossier / "donnees" / "fr.talvene.pixomare" / "captures");
    EXPECT_EQ(reglage(*t.app, "dossier_captures"), "") << "a development instance stores nothing";
}

TEST(Preparation, DossierStockeEstRelu) {
    test::ApplicationDeTest t(false);
    t.dossiers.d_images.reset();  // no Pictures folder: the data folder's captures
    ASSERT_TRUE(preparer_application(false, *t.app));
    EXPECT_EQ(dossier_captures(*t.app), t.dossier / "donnees" / "fr.talvene.pixomare" / "captures");
    ASSERT_TRUE(ecrire_reglage(**t.app->etat<AppState>().base.verrouiller(), "dossier_captures", "/ailleurs/captures"));

    test::ApplicationDeTest suite(false);
    suite.dossiers.d_donnees = t.dossiers.d_donnees;
    ASSERT_TRUE(preparer_application(true, *suite.app));
    // Same data folder, read back (the dev instance here shares it on purpose).
    EXPECT_EQ(dossier_captures(*suite.app), "/ailleurs/captures");
}

TEST(Preparation, SecondLancementRemontreLaPastille) {
    test::ApplicationDeTest t(false);
    ASSERT_TRUE(preparer_application(false, *t.app));
    ASSERT_TRUE(t.fenetres.cacher("pastille"));
    t.app->etat<EtatPastille>().rangee = true;
    t.app->sur_seconde_instance();
    EXPECT_TRUE(t.fenetres.fenetres.at("pastille").visible);
    EXPECT_FALSE(t.app->etat<EtatPastille>().rangee);
}

TEST(Preparation, AucunEtatApresLeDemarrageDesFils) {
    test::ApplicationDeTest t(false);
    ASSERT_TRUE(preparer_application(false, *t.app));
    EXPECT_TRUE(t.app->etats().essayer<CanalLectureTexte>());
    // Workers already look states up: a late one would race with them.
    struct EtatTardif {};
    EXPECT_THROW(t.app->etats().enregistrer<EtatTardif>(), std::logic_error);
}
