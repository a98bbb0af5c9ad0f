/*
 * Checks how PIXOMARE_INSTANCE is read through a fake environment. Unset, empty or non-UTF-8
 * values mean normal, exactly "dev" means development, and any other value is refused with a
 * French message. preparer_environnement_dev sets two debugging variables only when they are
 * absent. exclure_des_captures is false only for the dev instance with PIXOMARE_DEMO exactly "1".
 */
#include "contexte/instance.hpp"

#include <gtest/gtest.h>

#include "faux/environnement_faux.hpp"

using namespace pixomare;
using test::EnvironnementFaux;

TEST(Instance, LectureDeLaVariable) {
    struct Cas {
        std::optional<std::string> valeur;
        std::optional<bool> dev;  // nullopt: refused
    } cas[] = {
        {std::nullopt, false},  {"", false},         {"dev", true}, {"DEV", std::nullopt}, {"dev ", std::nullopt},
        {" dev", std::nullopt}, {"\xFF\xFE", false},  // not UTF-8: normal
    };
    for (const auto& c : cas) {
        EnvironnementFaux env;
        if (c.valeur) env.variables["PIXOMARE_INSTANCE"] = *c.valeur;
        const auto r = lire_instance(env);
        if (c.dev) {
            ASSERT_TRUE(r) << *c.valeur;
            EXPECT_EQ(*r, *c.dev);
        } else {
            ASSERT_FALSE(r);
            // Every refused case has a value, so *c.valeur can be used in the expected message.
            EXPECT_EQ(r.error(), "PIXOMARE_INSTANCE vaut « " + *c.valeur +
                                     " » : seule la valeur « dev » est reconnue, Pixomare ne démarre pas.");
        }
    }
}

TEST(Instance, EnvironnementDev) {
    EnvironnementFaux vide;
    preparer_environnement_dev(vide);
    EXPECT_EQ(vide.variables["WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS"], "--remote-debugging-port=9334");
    EXPECT_EQ(vide.variables["WEBKIT_INSPECTOR_HTTP_SERVER"], "127.0.0.1:9334");

    EnvironnementFaux deja;
    deja.variables["WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS"] = "";
    deja.variables["WEBKIT_INSPECTOR_HTTP_SERVER"] = "127.0.0.1:1";
    // Variables that already exist, even empty ones, are left as they are.
    preparer_environnement_dev(deja);
    EXPECT_EQ(deja.variables["WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS"], "");
    EXPECT_EQ(deja.variables["WEBKIT_INSPECTOR_HTTP_SERVER"], "127.0.0.1:1");
}

TEST(Instance, ModeDemo) {
    struct Cas {
        std::optional<std::string> instance, demo;
        bool exclure;
    } cas[] = {
        {"dev", "1", false}, {std::nullopt, "1", true},   {"dev", "1 ", true},
        {"dev", "0", true},  {"dev", std::nullopt, true},
    };
    for (const auto& c : cas) {
        EnvironnementFaux env;
        if (c.instance) env.variables["PIXOMARE_INSTANCE"] = *c.instance;
        if (c.demo) env.variables["PIXOMARE_DEMO"] = *c.demo;
        EXPECT_EQ(exclure_des_captures(env), c.exclure);
    }
    // Read again at every call.
    EnvironnementFaux env;
    env.variables["PIXOMARE_INSTANCE"] = "dev";
    EXPECT_TRUE(exclure_des_captures(env));
    env.variables["PIXOMARE_DEMO"] = "1";
    // Setting the variable between two calls changes the result, so nothing is cached.
    EXPECT_FALSE(exclure_des_captures(env));
}
