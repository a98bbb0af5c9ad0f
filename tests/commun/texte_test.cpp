/*
 * Checks the UTF-8 text helpers. est_utf8_valide rejects truncated, surrogate and overlong
 * sequences, and decouper_mots and rogner split or trim on Unicode White_Space.
 * rogner_espaces_tabulations trims only ASCII space, tab and carriage return.
 */
#include "commun/texte.hpp"

#include <gtest/gtest.h>

using namespace pixomare;

TEST(Texte, Utf8) {
    EXPECT_TRUE(est_utf8_valide("Été 😀"));
    // A lead byte with no continuation byte is invalid.
    EXPECT_FALSE(est_utf8_valide("\xC3"));
    EXPECT_FALSE(est_utf8_valide("\xED\xA0\x80"));  // surrogate
    EXPECT_FALSE(est_utf8_valide("\xC0\xAF"));      // overlong
}

TEST(Texte, DecoupageAuxEspacesUnicode) {
    using V = std::vector<std::string>;
    struct Cas {
        const char* texte;
        V mots;
    } cas[] = {
        {"", {}},
        {" \t\n ", {}},
        {"facture mars", {"facture", "mars"}},
        {"a\tb\nc\xC2\xA0"
         "d\xE3\x80\x80"
         "e",
         {"a", "b", "c", "d", "e"}},
        {"  a   b  ", {"a", "b"}},
        {"x\xE2\x80\xAFy", {"x", "y"}},          // U+202F
        {"x\xE2\x80\x8By", {"x\xE2\x80\x8By"}},  // U+200B is not White_Space
    };
    // Runs of separators give no empty words, and empty or blank text gives an empty vector.
    for (const auto& c : cas) EXPECT_EQ(decouper_mots(c.texte), c.mots) << c.texte;
}

TEST(Texte, Rognage) {
    EXPECT_EQ(rogner("  Rapport  "), "Rapport");
    // No-break and ideographic spaces are trimmed at both ends, while the inner space is kept.
    EXPECT_EQ(rogner("\xC2\xA0 a b\xE3\x80\x80"), "a b");
    EXPECT_EQ(rogner(" \t "), "");

    EXPECT_EQ(rogner_espaces_tabulations(" \tExec = a\t \r"), "Exec = a");
    // Only ASCII blanks are removed, so a leading no-break space and a trailing newline both stay.
    EXPECT_EQ(rogner_espaces_tabulations("\xC2\xA0"
                                         "a\n"),
              "\xC2\xA0"
              "a\n");
    // A carriage return is trimmed only at the end: a leading one is kept.
    EXPECT_EQ(rogner_espaces_tabulations("\ra"), "\ra");
    EXPECT_EQ(rogner_espaces_tabulations(" \t\r"), "");
}
