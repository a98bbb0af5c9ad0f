/*
 * Exercises the strict JSON reader and the canonical writer. lire_json_strict returns an empty
 * optional for text that a lenient parser would accept, and it keeps the integer or float kind
 * exactly as the number was written. ecrire_json_canonique emits keys in sorted order with no
 * whitespace.
 */
#include "commun/json_strict.hpp"

#include <gtest/gtest.h>

using namespace pixomare;

TEST(JsonStrict, RefusCommeAttendu) {
    const char* refuses[] = {
        "{\"a\":1,\"a\":2}",          // duplicate key
        "{\"x\":{\"b\":1,\"b\":1}}",  // duplicate in a nested object
        "1 2",                        // two values
        "{} x",                       // trailing text
        "",                           // nothing
        "\"\xC3\x28\"",               // invalid UTF-8
    };
    // The failing text is streamed into the message, so a wrong acceptance names its input.
    for (const char* t : refuses) EXPECT_FALSE(lire_json_strict(t).has_value()) << t;
}

TEST(JsonStrict, EntiersSelonEcriture) {
    struct Cas {
        const char* texte;
        bool entier;
    } cas[] = {{"2", true}, {"-7", true}, {"2.0", false}, {"1e3", false}, {"12.5", false}};
    for (const auto& c : cas) {
        auto j = lire_json_strict(c.texte);
        ASSERT_TRUE(j) << c.texte;
        // "2.0" and "1e3" hold whole values yet must stay non-integer: the kind follows the
        // spelling, not the value.
        EXPECT_EQ(j->is_number_integer(), c.entier) << c.texte;
    }
    // The same key in sibling objects is fine.
    EXPECT_TRUE(lire_json_strict("[{\"a\":1},{\"a\":2}]"));
}

TEST(JsonStrict, FormeCanonique) {
    auto j = lire_json_strict("{ \"b\" : [1, {\"z\":1,\"a\":\"é\"}], \"a\" : null }");
    ASSERT_TRUE(j);
    // Keys are sorted at every depth ("a" before "b" at the top, "a" before "z" inside the array),
    // array order is kept, and the non-ASCII character comes out as raw UTF-8 rather than an
    // escape.
    EXPECT_EQ(ecrire_json_canonique(*j), "{\"a\":null,\"b\":[1,{\"a\":\"é\",\"z\":1}]}");
}
