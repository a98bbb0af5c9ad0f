/*
 * Checks that majuscule_initiale upper-cases just the first character of UTF-8 text, even when
 * that gives two letters, and leaves empty text, a leading digit, an existing capital and an
 * invalid byte unchanged.
 */
#include "plateforme/casse.hpp"

#include <gtest/gtest.h>

using namespace pixomare;

TEST(Casse, MajusculeInitiale) {
    struct Cas {
        std::string texte, attendu;
    } cas[] = {
        {"", ""},
        {"abc", "Abc"},
        {"écran perdu", "Écran perdu"},
        {"ßon", "SSon"},
        {"1 a", "1 a"},
        {"Déjà", "Déjà"},
        {"ǆx", "Ǆx"},
        {"\xff"
         "a",
         "\xff"
         "a"},
    };
    // The input text is printed with any failure, so the failing case can be told apart.
    for (const auto& c : cas) EXPECT_EQ(majuscule_initiale(c.texte), c.attendu) << c.texte;
}
