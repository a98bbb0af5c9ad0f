// Version precedence and the manifest's offer.
#include <gtest/gtest.h>

#include "application/maj/manifeste.hpp"
#include "application/maj/version.hpp"

using namespace pixomare;

// Checks each adjacent pair in both directions. Numeric parts compare as numbers, so "1.0.10"
// comes after "v1.0.0". A prerelease sorts before its release. Numeric identifiers compare by
// value, so beta.2 comes before beta.11. A numeric identifier sorts below an alphanumeric one, so
// alpha.1 comes before alpha.beta. A leading "v" is accepted.
TEST(Version, OrdreSemantique) {
    // Each is lower than the next.
    const char* ordre[] = {"0.9.9",       "0.24.0-alpha",  "0.24.0-alpha.1", "0.24.0-alpha.beta",
                           "0.24.0-beta", "0.24.0-beta.2", "0.24.0-beta.11", "0.24.0-rc.1",
                           "0.24.0",      "0.24.1",        "0.25.0",         "v1.0.0",
                           "1.0.10",      "10.0.0"};
    for (size_t i = 0; i + 1 < std::size(ordre); ++i) {
        const auto a = lire_version(ordre[i]), b = lire_version(ordre[i + 1]);
        ASSERT_TRUE(a && b) << ordre[i] << " / " << ordre[i + 1];
        EXPECT_EQ(comparer_versions(*a, *b), std::strong_ordering::less) << ordre[i] << " < " << ordre[i + 1];
        EXPECT_EQ(comparer_versions(*b, *a), std::strong_ordering::greater) << ordre[i + 1] << " > " << ordre[i];
    }
    // Neither build metadata after "+" nor the "v" prefix takes part in the comparison, so these
    // two versions are equal.
    EXPECT_EQ(comparer_versions(*lire_version("1.2.3+abc"), *lire_version("v1.2.3")), std::strong_ordering::equal);
    // Refused forms include: too few or too many parts, a leading zero in a numeric part or
    // numeric prerelease identifier, an empty prerelease or build, a non-ASCII character, a part
    // too large to read, and a leading space.
    for (const char* faux : {"", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-01", "1.2.3+", "-1.2.3",
                             "1.2.3-é", "99999999999999999999.0.0", " 1.2.3"})
        EXPECT_FALSE(lire_version(faux)) << "« " << faux << " »";
}

TEST(Manifeste, OffreSeulementPlusRecentePourCettePlateforme) {
    const std::string entree = R"({"signature": "c2ln", "url": "https://exemple.test/pixomare-0.25.0"})";
    // Builds a manifest text in which only the version and the raw "platforms" JSON value vary
    // between cases.
    const auto manifeste = [&](const std::string& version, const std::string& plateformes) {
        return R"({"version": ")" + version +
               R"(", "notes": "Corrections", "pub_date": "2025-01-01T00:00:00Z", "platforms": )" + plateformes + "}";
    };
    // The result holds an optional offer. The outer test means the manifest was read, and the
    // inner one means an update is offered.
    const auto r = lire_manifeste(manifeste("0.25.0", R"({"linux-x86_64": )" + entree + "}"), "0.24.0", "linux-x86_64");
    ASSERT_TRUE(r && *r);
    EXPECT_EQ((*r)->version, "0.25.0");
    EXPECT_EQ((*r)->notes, "Corrections");
    EXPECT_EQ((*r)->url, "https://exemple.test/pixomare-0.25.0");
    EXPECT_EQ((*r)->signature, "c2ln");

    // An equal version, an older one, or a prerelease of the current one is read without error and
    // offers nothing. This holds even with "{}" as platforms, so a missing platform entry only
    // matters for a newer version.
    for (const char* version : {"0.24.0", "0.23.9", "0.24.0-rc.1"}) {
        const auto rien = lire_manifeste(manifeste(version, "{}"), "0.24.0", "linux-x86_64");
        ASSERT_TRUE(rien) << version;
        EXPECT_FALSE(*rien) << version;
    }

    struct Cas {
        std::string texte, erreur;
    };
    // Each refused manifest is paired with its exact error text. A newer version without an entry
    // for linux-x86_64 is refused, unlike the older versions above.
    const Cas refus[] = {
        {manifeste("0.25.0", R"({"windows-x86_64": )" + entree + "}"),
         "la version 0.25.0 n'existe pas pour linux-x86_64"},
        {manifeste("0.25.0", R"({"linux-x86_64": {"url": "https://x"}})"),
         "manifeste sans texte « signature » pour linux-x86_64"},
        {manifeste("0.25.0", R"({"linux-x86_64": {"signature": "c2ln", "url": 3}})"),
         "manifeste sans texte « url » pour linux-x86_64"},
        {manifeste("0.25.0", "[]"), "manifeste sans « platforms »"},
        {manifeste("bientôt", "{}"), "version « bientôt » illisible"},
        {R"({"platforms": {}})", "manifeste sans texte « version »"},
        {"[1]", "manifeste illisible : un objet est attendu"},
    };
    for (const auto& c : refus) {
        const auto e = lire_manifeste(c.texte, "0.24.0", "linux-x86_64");
        ASSERT_FALSE(e) << c.texte;
        EXPECT_EQ(e.error(), c.erreur) << c.texte;
    }
    // A repeated key makes the whole text unreadable instead of letting one value win. Only the
    // message prefix is fixed here.
    const auto double_cle = lire_manifeste(R"({"version": "0.25.0", "version": "0.26.0"})", "0.24.0", "linux-x86_64");
    ASSERT_FALSE(double_cle);
    EXPECT_TRUE(double_cle.error().starts_with("manifeste illisible : ")) << double_cle.error();
}
