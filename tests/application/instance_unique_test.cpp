/*
 * Checks the single-instance key kept in a runtime folder. The first acquerir for an identifier
 * returns premiere and keeps its callback. A later one with the same identifier returns
 * deja_lancee after handing its arguments and working folder to that callback. The key is freed by
 * destruction or liberer, a silent connected client does not block a real hand-over, and
 * lancer_programme starts an executable with its arguments.
 */
#include "plateforme/instance_unique.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>

#include <fstream>

#include "outils/dossier_temp.hpp"
#include "outils/processus.hpp"
#include "plateforme/programme.hpp"

using namespace pixomare;

TEST(InstanceUnique, LaSecondeTransmetSesArgumentsEtLaPremiereLesRecoit) {
    test::DossierTemp d;
    // The promise lets the test wait, with a timeout, for the first instance's callback.
    std::promise<SecondLancement> recu;
    auto premiere = creer_instance_unique(d.chemin(), "fr.exemple.app");
    // Each launch carries its arguments and its working folder.
    auto r1 = premiere->acquerir({{"a"}, "/"}, [&](SecondLancement s) { recu.set_value(std::move(s)); });
    ASSERT_TRUE(r1) << r1.error();
    EXPECT_EQ(*r1, InstanceUnique::Issue::premiere);

    auto seconde = creer_instance_unique(d.chemin(), "fr.exemple.app");
    // The second instance's own callback must never run.
    auto r2 = seconde->acquerir({{"pixomare", "--x", "é"}, "/tmp"}, [](SecondLancement) { FAIL(); });
    ASSERT_TRUE(r2) << r2.error();
    EXPECT_EQ(*r2, InstanceUnique::Issue::deja_lancee);
    auto futur = recu.get_future();
    ASSERT_EQ(futur.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto s = futur.get();
    // Arguments arrive whole and in order, non-ASCII ones included.
    EXPECT_EQ(s.arguments, (std::vector<std::string>{"pixomare", "--x", "é"}));
    EXPECT_EQ(s.dossier_courant, "/tmp");

    // Another identifier is another instance.
    auto autre = creer_instance_unique(d.chemin(), "fr.exemple.app-dev");
    // A different identifier has its own key, so it is first as well.
    auto r3 = autre->acquerir({}, [](SecondLancement) {});
    ASSERT_TRUE(r3);
    EXPECT_EQ(*r3, InstanceUnique::Issue::premiere);
}

TEST(InstanceUnique, LaCleSeLibereAvecLaPremiere) {
    test::DossierTemp d;
    {
        auto premiere = creer_instance_unique(d.chemin(), "fr.exemple.app");
        // The end of this block destroys the first instance, which must free the key for the next
        // one.
        ASSERT_EQ(*premiere->acquerir({}, [](SecondLancement) {}), InstanceUnique::Issue::premiere);
    }
    auto suivante = creer_instance_unique(d.chemin(), "fr.exemple.app");
    EXPECT_EQ(*suivante->acquerir({}, [](SecondLancement) {}), InstanceUnique::Issue::premiere);
}

TEST(InstanceUnique, UnClientMuetNeRetientPasLeLancementSuivant) {
    test::DossierTemp d;
    std::promise<SecondLancement> recu;
    auto premiere = creer_instance_unique(d.chemin(), "fr.exemple.app");
    ASSERT_EQ(*premiere->acquerir({}, [&](SecondLancement s) { recu.set_value(std::move(s)); }),
              InstanceUnique::Issue::premiere);

    // Connected, and never writes nor closes.
    const int muet = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The socket is <identifier>.sock in the folder. a{} zero-fills, so the path copied without
    // its terminator still ends in NUL.
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string chemin = (d.chemin() / "fr.exemple.app.sock").string();
    std::memcpy(a.sun_path, chemin.c_str(), chemin.size());
    ASSERT_EQ(::connect(muet, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);

    auto seconde = creer_instance_unique(d.chemin(), "fr.exemple.app");
    EXPECT_EQ(*seconde->acquerir({{"pixomare"}, "/"}, [](SecondLancement) {}), InstanceUnique::Issue::deja_lancee);
    auto futur = recu.get_future();
    // The hand-over must come through while the silent client stays connected.
    ASSERT_EQ(futur.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "the hand-over waits behind the silent client";
    EXPECT_EQ(futur.get().arguments, std::vector<std::string>{"pixomare"}) << "the silent client is no launch";
    ::close(muet);
}

TEST(InstanceUnique, RelanceApresMiseAJourLaCleLibereeLeNouveauProcessusEstLePremier) {
    // What the restart after an update does: give the key up while still
    // running, then start the program anew with the same arguments.
    test::DossierTemp d;
    auto ancienne = creer_instance_unique(d.chemin(), "fr.exemple.app");
    ASSERT_EQ(*ancienne->acquerir({}, [](SecondLancement) {}), InstanceUnique::Issue::premiere);
    // The key is given up while this instance object still exists.
    ancienne->liberer();
    ancienne->liberer();  // twice is harmless, as is the destructor after it

    const auto script = d / "nouvelle";
    {
        std::ofstream f(script);
        // The script writes $0 and each argument, each followed by '|', to a .tmp file, then
        // renames it, so the test never reads a half-written file.
        f << "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" > \"" << (d / "arguments").string() << ".tmp\"\nmv \""
          << (d / "arguments").string() << ".tmp\" \"" << (d / "arguments").string() << "\"\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ASSERT_TRUE(lancer_programme(script, {script.string(), "--une option", "é"}));
    ASSERT_TRUE(test::attendre_que([&] { return std::filesystem::exists(d / "arguments"); }));
    std::ifstream f(d / "arguments");
    // "--une option" arrives as one argument, spaces kept.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), script.string() + "|--une option|é|");

    auto nouvelle = creer_instance_unique(d.chemin(), "fr.exemple.app");
    EXPECT_EQ(*nouvelle->acquerir({}, [](SecondLancement) {}), InstanceUnique::Issue::premiere);
    // A program that does not exist makes lancer_programme fail.
    EXPECT_FALSE(lancer_programme(d / "absent", {"absent"}));
}
