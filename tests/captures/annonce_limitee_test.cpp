#include "captures/annonce_limitee.hpp"

#include <gtest/gtest.h>

using namespace pixomare;
using namespace std::chrono_literals;

TEST(AnnonceLimitee, UneParSecondePlusUneEnFinDePasse) {
    const AnnonceLimitee::Instant t0{std::chrono::hours(1)};
    AnnonceLimitee a;
    // Three texts within a second: the first is announced, the rest wait
    // for the end of the pass.
    EXPECT_TRUE(a.texte_stocke(t0));
    EXPECT_FALSE(a.texte_stocke(t0 + 300ms));
    EXPECT_FALSE(a.texte_stocke(t0 + 999ms));
    EXPECT_TRUE(a.fin_de_passe());
    EXPECT_FALSE(a.fin_de_passe());
    // The flush does not restart the second: it still counts from t0.
    EXPECT_FALSE(a.texte_stocke(t0 + 999ms));
    EXPECT_TRUE(a.texte_stocke(t0 + 1s));
    EXPECT_FALSE(a.fin_de_passe());
    // A clock that went back holds the announcement.
    EXPECT_FALSE(a.texte_stocke(t0));
    EXPECT_TRUE(a.fin_de_passe());
    // An empty pass announces nothing.
    AnnonceLimitee b;
    EXPECT_FALSE(b.fin_de_passe());
}
