/*
 * Checks that a response built from already-written JSON text serializes exactly like one built
 * from the parsed tree, non-ASCII, newline and null included, and that an empty array comes out
 * wrapped as {"ok":[]}.
 */
#include "hote/reponse_page.hpp"

#include <gtest/gtest.h>

using namespace pixomare;

TEST(ReponsePage, TexteDejaEcritTransmisCommeLArbre) {
    const std::string liste = R"([{"id":2,"texte":"é\n","formes":[]},{"id":1,"texte":null}])";
    Resultat<Reponse> ecrit = Reponse(JsonEcrit(liste));
    Resultat<Reponse> arbre = Reponse(JsonOrdonne::parse(liste));
    EXPECT_EQ(texte_reponse(ecrit), texte_reponse(arbre));
    EXPECT_EQ(texte_reponse(Reponse(JsonEcrit("[]"))), R"({"ok":[]})");
}
