#include "plateforme/instance_unique.hpp"

#include <gtest/gtest.h>

#include <future>

#include "outils/dossier_temp.hpp"

using namespace pixomare;

TEST(InstanceUnique, LaSecondeTransmetSesArgumentsEtLaPremiereLesRecoit) {
    test::DossierTemp d;
    std::promise<SecondLancement> recu;
    auto premiere = creer_instance_unique(d.chemin(), "fr.exemple.app");
    auto r1 = premiere->acquerir({{"a"}, "/"}, [&](SecondLancement s) { recu.set_value(std::move(s)); });
    ASSERT_TRUE(r1) << r1.error();
    EXPECT_EQ(*r1, InstanceUnique::Issue::premiere);

    auto seconde = creer_instance_unique(d.chemin(), "fr.exemple.app");
    auto r2 = seconde->acquerir({{"pixomare", "--x", "é"}, "/tmp"}, [](SecondLancement) { FAIL(); });
    ASSERT_TRUE(r2) << r2.error();
    EXPECT_EQ(*r2, InstanceUnique::Issue::deja_lancee);
    auto futur = recu.get_future();
    ASSERT_EQ(futur.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto s = futur.get();
    EXPECT_EQ(s.arguments, (std::vector<std::string>{"pixomare", "--x", "é"}));
    EXPECT_EQ(s.dossier_courant, "/tmp");

    // Another identifier is another instance.
    auto autre = creer_instance_unique(d.chemin(), "fr.exemple.app-dev");
    auto r3 = autre->acquerir({}, [](SecondLancement) {});
    ASSERT_TRUE(r3);
    EXPECT_EQ(*r3, InstanceUnique::Issue::premiere);
}

TEST(InstanceUnique, LaCleSeLibereAvecLaPremiere) {
    test::DossierTemp d;
    {
        auto premiere = creer_instance_unique(d.chemin(), "fr.exemple.app");
        ASSERT_EQ(*premiere->acquerir({}, [](SecondLancement) {}), InstanceUnique::Issue::premiere);
    }
    auto suivante = creer_instance_unique(d.chemin(), "fr.exemple.app");
    EXPECT_EQ(*suivante->acquerir({}, [](SecondLancement) {}), InstanceUnique::Issue::premiere);
}
