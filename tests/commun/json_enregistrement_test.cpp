/*
 * Tests lire_json_enregistrement, a JSON reader that keeps the first value of a repeated key and
 * records, in each object, which of its keys appeared more than once. cle_en_double asks about one
 * key of one object, and keys the reader adds are recognised by est_marque_double. The second test
 * checks that the reader rejects malformed text, trailing data, invalid UTF-8 and nesting deeper
 * than 64, and that it reports only true integers as integers.
 */
#include "commun/json_enregistrement.hpp"

#include <gtest/gtest.h>

using namespace pixomare;

TEST(JsonEnregistrement, ClesEnDouble) {
    // The first value stays; the object says which keys stood twice.
    auto j =
        lire_json_enregistrement(R"({"a":1,"b":{"c":1,"c":{"d":1,"d":2}},"a":[{"e":1,"e":2}],"f":[{"g":1},{"g":2}]})");
    ASSERT_TRUE(j) << j.error();
    EXPECT_EQ((*j)["a"], 1);
    EXPECT_TRUE(cle_en_double(*j, "a"));
    EXPECT_FALSE(cle_en_double(*j, "b"));
    EXPECT_TRUE(cle_en_double((*j)["b"], "c"));
    EXPECT_EQ((*j)["b"]["c"], 1);
    // Sibling objects in an array each get their own key set, so "g" appearing once in each is not
    // a double.
    EXPECT_FALSE(cle_en_double((*j)["f"][0], "g")) << "the same key in sibling objects";
    // After a discarded value, the keys of the next objects are still told apart.
    j = lire_json_enregistrement(R"({"x":{"y":1},"x":{"y":1,"y":2},"z":{"y":1},"w":[{"v":1,"v":1}]})");
    ASSERT_TRUE(j);
    EXPECT_TRUE(cle_en_double(*j, "x"));
    EXPECT_FALSE(cle_en_double((*j)["z"], "y"));
    EXPECT_TRUE(cle_en_double((*j)["w"][0], "v"));
    for (const auto& [cle, valeur] : j->items()) {
        // Any key other than the three written must be a marker added by the reader.
        if (cle != "x" && cle != "z" && cle != "w") {
            EXPECT_TRUE(est_marque_double(cle)) << cle;
        }
    }
}

TEST(JsonEnregistrement, RefusCommeLeLecteurStrict) {
    // 65 levels of nesting go one past the limit, while 64 levels around a value are accepted
    // below.
    std::string profond(65, '[');
    profond += std::string(65, ']');
    const std::string refuses[] = {"", " ", "1 2", "{} x", "\"\xC3\x28\"", "{\"a\":}", "[1,]", profond};
    for (const auto& t : refuses) EXPECT_FALSE(lire_json_enregistrement(t)) << t;
    EXPECT_EQ(lire_json_enregistrement("{} x").error(), "texte JSON invalide à l'octet 4");
    EXPECT_TRUE(lire_json_enregistrement(std::string(64, '[') + "1" + std::string(64, ']')));
    struct Cas {
        const char* texte;
        bool entier;
    } cas[] = {{"2", true}, {"-7", true}, {"2.0", false}, {"1e3", false}, {"18446744073709551616", false}};
    for (const auto& c : cas) EXPECT_EQ(lire_json_enregistrement(c.texte)->is_number_integer(), c.entier) << c.texte;
}
