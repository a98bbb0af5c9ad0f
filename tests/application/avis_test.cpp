/*
 * Checks the notice hub Avis. A notice sent by type reaches the listeners registered for that
 * type, in the order they were registered, and no listener of another type. A listener may send or
 * register from inside its own call. A question type that declares Reponse yields an empty
 * optional until a responder is set.
 */
#include "contexte/avis.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pixomare;

namespace {

struct Premier {
    int n = 0;
};
struct Second {};
// Declaring Reponse makes this a question: demander returns an optional of that type, which is why
// the result is compared with std::optional<std::string>.
struct Question {
    using Reponse = std::string;
    int n = 0;
};

}  // namespace

TEST(Avis, EcouteursDansLOrdreEtParType) {
    Avis avis;
    std::vector<std::string> recu;
    avis.envoyer(Premier{1});  // nobody listens yet: goes nowhere
    avis.ecouter<Premier>([&](const Premier& e) { recu.push_back("a" + std::to_string(e.n)); });
    avis.ecouter<Premier>([&](const Premier& e) { recu.push_back("b" + std::to_string(e.n)); });
    avis.ecouter<Second>([&](const Second&) { recu.push_back("second"); });
    avis.envoyer(Premier{2});
    EXPECT_EQ(recu, (std::vector<std::string>{"a2", "b2"}));
}

// A listener may send another notice, or listen anew, from its own call:
// the table is not held while listeners run.
TEST(Avis, UnEcouteurPeutEnvoyerEtEcouter) {
    Avis avis;
    int seconds = 0;
    avis.ecouter<Second>([&](const Second&) { ++seconds; });
    avis.ecouter<Premier>([&](const Premier&) {
        avis.envoyer(Second{});
        avis.ecouter<Second>([&](const Second&) { seconds += 10; });
    });
    avis.envoyer(Premier{});
    // The nested send reaches only the listener already present, so seconds is 1. The listener
    // added during the call counts from the next send, which at 47 fires both: 1 + 1 + 10 = 12.
    EXPECT_EQ(seconds, 1);
    avis.envoyer(Second{});
    EXPECT_EQ(seconds, 12);
}

TEST(Avis, QuestionSansReponseOuRepondue) {
    Avis avis;
    EXPECT_FALSE(avis.demander(Question{3}).has_value());
    avis.repondre<Question>([](const Question& q) { return "réponse " + std::to_string(q.n); });
    EXPECT_EQ(avis.demander(Question{3}), std::optional<std::string>("réponse 3"));
}
