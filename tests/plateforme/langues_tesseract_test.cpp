/*
 * Checks the two steps that pick recognition models. langues_voulues reads locale variables from a
 * fake environment and turns them into model names. langues_choisies keeps only the installed
 * ones. The cases show LC_ALL winning over LC_MESSAGES, which wins over LANG, and a LANGUAGE list
 * giving several models in its own order. The two Chinese scripts are told apart by region, and an
 * unknown or absent locale gives no model.
 */
#include "plateforme/tesseract/langues_tesseract.hpp"

#include <gtest/gtest.h>

#include "faux/environnement_faux.hpp"

using namespace pixomare;

TEST(LanguesTesseract, LaLocaleDonneLesModelesVoulus) {
    struct Cas {
        std::map<std::string, std::string, std::less<>> variables;
        std::vector<std::string> attendues;
    };
    const Cas cas[] = {
        {{{"LANG", "fr_FR.UTF-8"}}, {"fra"}},
        {{{"LANG", "en_GB.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, {"deu"}},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "de_DE"}, {"LC_ALL", "fr_CA.UTF-8@latin"}}, {"fra"}},
        {{{"LANG", "fr_BE.UTF-8"}, {"LANGUAGE", "de:en_US:fr"}}, {"deu", "eng", "fra"}},
        // gettext ignores LANGUAGE under the C locale.
        {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "fr"}}, {}},
        {{{"LC_ALL", ""}, {"LANG", "pt_BR.UTF-8"}}, {"por"}},
        {{{"LANG", "zh_TW.UTF-8"}}, {"chi_tra"}},
        {{{"LANG", "zh_CN.UTF-8"}}, {"chi_sim"}},
        {{{"LANG", "tlh_XX.UTF-8"}}, {}},
        {{}, {}},
    };
    for (const auto& c : cas) {
        test::EnvironnementFaux env;
        env.variables = c.variables;
        EXPECT_EQ(langues_voulues(env), c.attendues) << testing::PrintToString(c.variables);
    }
}

// Wanted models are kept in the wanted order when installed. When none is left, eng is taken if it
// is installed; otherwise the result is empty. osd is never picked.
TEST(LanguesTesseract, SeulesLesLanguesInstalleesSinonLAnglais) {
    const std::vector<std::string> installees{"eng", "fra", "osd"};
    EXPECT_EQ(langues_choisies({"fra"}, installees), (std::vector<std::string>{"fra"}));
    EXPECT_EQ(langues_choisies({"deu", "fra", "eng"}, installees), (std::vector<std::string>{"fra", "eng"}));
    EXPECT_EQ(langues_choisies({"deu"}, installees), (std::vector<std::string>{"eng"}));
    EXPECT_EQ(langues_choisies({}, installees), (std::vector<std::string>{"eng"}));
    EXPECT_TRUE(langues_choisies({"deu"}, {"fra"}).empty());
}
