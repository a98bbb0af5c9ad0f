/*
 * Tests the captures_copier_couleur command and copier_texte. A colour must read #rrggbb with hex
 * digits and is copied exactly as given, letter case included, on the main thread, and the command
 * returns null. Malformed colours are rejected before any copy. A clipboard refusal, or a missing
 * host clipboard, is reported under the same prefix.
 */
#include "captures/presse_papiers.hpp"

#include <gtest/gtest.h>

#include "application/commandes/enregistrement.hpp"
#include "faux/application_test.hpp"

using namespace pixomare;

TEST(CopierCouleur, CodeVerifieEtCopieTelQuel) {
    test::ApplicationDeTest t;
    enregistrer_toutes_les_commandes(t.app->commandes());
    auto r = t.appeler("captures_copier_couleur", {{"couleur", "#1a2B3c"}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(test::json_de(r), nullptr);
    EXPECT_EQ(t.presse_papiers.contenu().texte, "#1a2B3c");
    EXPECT_FALSE(t.presse_papiers.hors_du_fil_principal());

    // Missing hash, five digits, seven digits and non-hex letters each fail the format check.
    for (const char* mauvaise : {"1a2b3c", "#1a2b3", "#1a2b3cd", "#ggg000"})
        EXPECT_EQ(t.appeler("captures_copier_couleur", {{"couleur", mauvaise}}).error(), "Une couleur s'écrit #rrggbb.")
            << mauvaise;
    // Only the first valid call reached the clipboard; none of the rejected colours was copied.
    EXPECT_EQ(t.presse_papiers.copies(), 1);

    t.presse_papiers.refus = "occupé";
    EXPECT_EQ(t.appeler("captures_copier_couleur", {{"couleur", "#000000"}}).error(),
              "Copie dans le presse-papiers impossible : occupé");
}

TEST(CopierCouleur, SansPressePapiersDeLHote) {
    // Before the host plugs its clipboard in, a copy fails as a copy.
    test::ApplicationDeTest t;
    ContexteApplication c;
    // An Application built on a bare context, with no host clipboard plugged in.
    Application nue(c, t.env, t.dossiers, t.boucle);
    auto r = t.en_tache([&] { return copier_texte(nue, "x"); });
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Copie dans le presse-papiers impossible : ")) << r.error();
}
