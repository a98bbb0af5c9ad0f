/*
 * Checks the keyboard and mouse combination validators, which turn a typed text into a stored form
 * or refuse it with a French message. Each table row pairs an input with either the expected
 * stored form or the exact refusal, and issue folds both outcomes into one string so that a single
 * comparison covers them. Feeding a stored form back in must give the same form, identifier and
 * key. valider_declencheur routes a trigger to one of the two validators by its type, and
 * forme_affichee turns a stored form into the displayed one.
 */
#include "captures/combinaisons.hpp"

#include <gtest/gtest.h>

#include "plateforme/raccourcis_globaux.hpp"

using namespace pixomare;

namespace {

// The refusals are compared verbatim, so any change of wording in the validator has to be copied
// here as well.
const std::string DEUX_TOUCHES =
    "Il faut au moins deux touches parmi Ctrl, Alt, Maj et Win, dont Ctrl, Alt ou Win, puis une touche : avec une "
    "seule, "
    "le raccourci prendrait une frappe courante à toutes les applications.";
// Expected whenever exactly Ctrl and Alt come with a character key, since that pair types
// characters; adding Shift or choosing a non-character key such as S or F5 avoids it.
const std::string ALTGR =
    "Ctrl+Alt avec cette touche, c'est AltGr : elle sert à taper un caractère (@, #, €). Ajoutez Maj ou choisissez une "
    "autre touche.";
const std::string WIN_SOURIS =
    "La touche Win ne se combine pas à la souris : relâchée seule après le clic, elle ouvrirait le menu des "
    "applications.";
const std::string CTRL_OU_ALT =
    "Il faut tenir Ctrl ou Alt avec le bouton : seul, il garde son rôle dans toutes les applications.";

// Refusals quote the input exactly as received, spaces and case included, not its normalized form.
std::string non_reconnue(const std::string& t) { return "« " + t + " » n'est pas une combinaison reconnue."; }
// Mouse refusals quote the input the same way and list the only accepted buttons.
std::string non_souris(const std::string& t) {
    return "« " + t + " » n'est pas une combinaison souris reconnue : bouton 4, bouton 5 ou clic de molette.";
}

// An accepted result yields its stored form and a refused one its message, so one table can hold
// both kinds of expectation.
std::string issue(const Resultat<CombinaisonClavier>& r) { return r ? r->forme : r.error(); }
std::string issue(const Resultat<CombinaisonSouris>& r) { return r ? r->forme : r.error(); }

}  // namespace

// The accepted rows show the normalization: modifiers are reordered as Ctrl, Alt, Shift, Super,
// spaces are dropped, case is fixed, and aliases such as control, KeyS, Digit5 and "-" become
// Ctrl, S, 5 and Minus.
TEST(CombinaisonClavier, FormesStockeesEtRefus) {
    const std::vector<std::pair<std::string, std::string>> cas = {
        {"ctrl+alt+s", "Ctrl+Alt+S"},
        {"  Shift+Ctrl+KeyS ", "Ctrl+Shift+S"},
        {"Ctrl+Alt+Shift+Digit5", "Ctrl+Alt+Shift+5"},
        {"Alt+Super+F5", "Alt+Super+F5"},
        {"control + alt + arrowup", "Ctrl+Alt+ArrowUp"},
        {"Ctrl+Shift+Numpad1", "Ctrl+Shift+Numpad1"},
        {"Ctrl+Alt+Shift+E", "Ctrl+Alt+Shift+E"},
        {"Ctrl+Alt+Super+7", "Ctrl+Alt+Super+7"},
        {"Shift+Super+S", "Shift+Super+S"},
        {"Alt+Shift+S", "Alt+Shift+S"},
        {"Ctrl+Shift+-", "Ctrl+Shift+Minus"},
        // AltGr: exactly Ctrl and Alt with a character key.
        {"Ctrl+Alt+KeyE", ALTGR},
        {"Ctrl+Alt+7", ALTGR},
        {"Ctrl+Alt+Minus", ALTGR},
        {"Ctrl+Alt+IntlBackslash", ALTGR},
        // Not enough modifiers, or only Shift.
        {"Ctrl+S", DEUX_TOUCHES},
        {"S", DEUX_TOUCHES},
        {"Shift+Shift+S", DEUX_TOUCHES},
        // Not a combination: the text as received.
        {"Shift+Alt", non_reconnue("Shift+Alt")},
        {"Ctrl+Alt+S+T", non_reconnue("Ctrl+Alt+S+T")},
        {"Ctrl++S", non_reconnue("Ctrl++S")},
        {"Ctrl+Alt+Bouton5", non_reconnue("Ctrl+Alt+Bouton5")},
        {"Ctrl+Alt+F25", non_reconnue("Ctrl+Alt+F25")},
        {"", non_reconnue("")},
    };
    // Streaming the input after the check names the failing row in the test output.
    for (const auto& [texte, attendu] : cas) EXPECT_EQ(issue(valider_combinaison_clavier(texte)), attendu) << texte;
}

TEST(CombinaisonClavier, UneFormeStockeeDonneElleMemeEtLeMemeRaccourci) {
    // Each of these texts must be accepted, and validating its stored form again must change
    // nothing, so a saved form reloads as the same shortcut.
    for (const char* t : {"ctrl+alt+s", "Shift+Ctrl+KeyS", "Ctrl+Alt+Shift+Digit5", "Alt+Super+F5",
                          "Ctrl+Alt+PrintScreen", "Ctrl+Shift+Quote"}) {
        const auto premier = valider_combinaison_clavier(t);
        ASSERT_TRUE(premier) << t;
        const auto second = valider_combinaison_clavier(premier->forme);
        ASSERT_TRUE(second) << premier->forme;
        EXPECT_EQ(second->forme, premier->forme);
        EXPECT_EQ(second->identifiant, premier->identifiant);
        EXPECT_EQ(second->touche, premier->touche);
    }
    // The result is dereferenced without a check because this text is one of the accepted rows
    // above.
    const auto s = valider_combinaison_clavier("Ctrl+Alt+S");
    // touche keeps the key code (KeyS), while the stored form shows only S.
    EXPECT_EQ(s->touche, "KeyS");
    EXPECT_EQ(s->modificateurs, MODIF_CTRL | MODIF_ALT);
    // Another modifier or another key is another shortcut.
    EXPECT_NE(valider_combinaison_clavier("Ctrl+Alt+Shift+S")->identifiant, s->identifiant);
    EXPECT_NE(valider_combinaison_clavier("Ctrl+Alt+T")->identifiant, s->identifiant);
}

// For the mouse, Maj is read as Shift, a repeated Ctrl collapses into one, and a button with only
// Shift, or with nothing, is refused.
TEST(CombinaisonSouris, FormesStockeesEtRefus) {
    const std::vector<std::pair<std::string, std::string>> cas = {
        {"alt + bouton5", "Alt+Bouton5"},
        {"Maj+Ctrl+Molette", "Ctrl+Shift+Molette"},
        {"Ctrl+Ctrl+Bouton4", "Ctrl+Bouton4"},
        {"control+alt+shift+bouton4", "Ctrl+Alt+Shift+Bouton4"},
        {"Bouton4", CTRL_OU_ALT},
        {"Shift+Bouton4", CTRL_OU_ALT},
        // The Win refusal comes at once, even with a button after it.
        {"Ctrl+Super+Bouton4", WIN_SOURIS},
        {"Win+Bouton4", WIN_SOURIS},
        {"Ctrl+Bouton4+Bouton5", non_souris("Ctrl+Bouton4+Bouton5")},
        {"Ctrl+", non_souris("Ctrl+")},
        {"Ctrl++Molette", non_souris("Ctrl++Molette")},
        {"Ctrl+Bouton6", non_souris("Ctrl+Bouton6")},
        {"Ctrl+Alt", "« Ctrl+Alt » n'a pas de bouton : bouton 4, bouton 5 ou clic de molette."},
    };
    for (const auto& [texte, attendu] : cas) EXPECT_EQ(issue(valider_combinaison_souris(texte)), attendu) << texte;
    // Besides the form, the parsed modifier bits and button constant are checked for one wheel
    // click and one button 5.
    const auto m = valider_combinaison_souris("Maj+Ctrl+Molette");
    EXPECT_EQ(m->modificateurs, MODIF_CTRL | MODIF_SHIFT);
    EXPECT_EQ(m->bouton, BOUTON_MOLETTE);
    EXPECT_EQ(valider_combinaison_souris("Alt+Bouton5")->bouton, BOUTON_5);
}

// The second argument is false for the main shortcut: there aucun is refused, whereas with true it
// gives a default Declencheur whatever text came with it.
TEST(Declencheur, AucunRefusePourLePrincipalSeulement) {
    EXPECT_EQ(valider_declencheur({TypeDeclencheur::aucun, "x"}, false).error(),
              "Le raccourci principal ne peut pas être retiré.");
    EXPECT_EQ(*valider_declencheur({TypeDeclencheur::aucun, "x"}, true), Declencheur{});
    EXPECT_EQ(valider_declencheur({TypeDeclencheur::clavier, "ctrl+alt+s"}, false)->combinaison, "Ctrl+Alt+S");
    EXPECT_EQ(valider_declencheur({TypeDeclencheur::souris, "alt+bouton5"}, true)->combinaison, "Alt+Bouton5");
    // A mouse text is no keyboard combination, and the reverse.
    EXPECT_FALSE(valider_declencheur({TypeDeclencheur::clavier, "Alt+Bouton5"}, true));
    EXPECT_FALSE(valider_declencheur({TypeDeclencheur::souris, "Ctrl+Alt+S"}, true));
}

// The displayed form separates keys with " + " and shows Shift as Maj and Super as Win, while
// mouse buttons keep their stored names.
TEST(Declencheur, FormeAffichee) {
    EXPECT_EQ(forme_affichee("Ctrl+Alt+Shift+S"), "Ctrl + Alt + Maj + S");
    EXPECT_EQ(forme_affichee("Alt+Super+F5"), "Alt + Win + F5");
    EXPECT_EQ(forme_affichee("Alt+Bouton5"), "Alt + Bouton5");
}
