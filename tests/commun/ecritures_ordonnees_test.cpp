// One writer per key, newest wins, whatever order the jobs run in.
#include "commun/ecritures_ordonnees.hpp"

#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <mutex>
#include <vector>

using namespace pixomare;

namespace {

struct Journal {
    std::mutex m;
    std::vector<std::string> ecrits;
    void noter(const std::string& v) {
        std::lock_guard g(m);
        ecrits.push_back(v);
    }
    std::vector<std::string> lire() {
        std::lock_guard g(m);
        return ecrits;
    }
};

}  // namespace

TEST(EcrituresOrdonnees, UnJobAncienQuiFinitApresNeGagneJamais) {
    // The newer value's job runs and finishes before the older one starts.
    EcrituresOrdonnees e;
    Journal j;
    const auto ecrire = [&](const std::string& v) -> Resultat<void> {
        j.noter(v);
        return {};
    };
    ASSERT_TRUE(e.ecrire("7/note", 2, "nouveau", ecrire));
    ASSERT_TRUE(e.ecrire("7/note", 1, "ancien", ecrire));
    EXPECT_EQ(j.lire(), std::vector<std::string>{"nouveau"});
    // Another field or capture has its own order.
    ASSERT_TRUE(e.ecrire("7/titre", 1, "titre", ecrire));
    ASSERT_TRUE(e.ecrire("8/note", 1, "autre", ecrire));
    EXPECT_EQ(j.lire(), (std::vector<std::string>{"nouveau", "titre", "autre"}));
}

TEST(EcrituresOrdonnees, UnJobAncienBloqueEstSuiviDuPlusRecent) {
    // The older value's write is held while the newer one arrives: the
    // newer one waits for it and is written after it, never before.
    EcrituresOrdonnees e;
    Journal j;
    std::latch commence(1), relache(1);
    const auto ecrire = [&](const std::string& v) -> Resultat<void> {
        if (v == "ancien") {
            commence.count_down();
            relache.wait();
        }
        j.noter(v);
        return {};
    };
    auto ancien = std::async(std::launch::async, [&] { return e.ecrire("7/note", 1, "ancien", ecrire); });
    commence.wait();
    auto nouveau = std::async(std::launch::async, [&] { return e.ecrire("7/note", 2, "nouveau", ecrire); });
    // A third, older than the newest, arrives late: dropped at once.
    EXPECT_TRUE(e.ecrire("7/note", 1, "perime", ecrire));
    relache.count_down();
    EXPECT_TRUE(ancien.get());
    EXPECT_TRUE(nouveau.get());
    EXPECT_EQ(j.lire(), (std::vector<std::string>{"ancien", "nouveau"}));
}

TEST(EcrituresOrdonnees, UneValeurRemplaceeNEstPasEcriteEtUnEchecRevientASonAuteur) {
    EcrituresOrdonnees e;
    Journal j;
    std::latch commence(1), relache(1);
    const auto ecrire = [&](const std::string& v) -> Resultat<void> {
        if (v == "premier") {
            commence.count_down();
            relache.wait();
        }
        j.noter(v);
        if (v == "troisieme") return Erreur("le disque est plein");
        return {};
    };
    auto premier = std::async(std::launch::async, [&] { return e.ecrire("1/titre", 1, "premier", ecrire); });
    commence.wait();
    auto deuxieme = std::async(std::launch::async, [&] { return e.ecrire("1/titre", 2, "deuxieme", ecrire); });
    // The second waits until the third replaces it.
    auto troisieme = std::async(std::launch::async, [&] { return e.ecrire("1/titre", 3, "troisieme", ecrire); });
    EXPECT_TRUE(deuxieme.get()) << "replaced unwritten: nothing to report";
    relache.count_down();
    EXPECT_TRUE(premier.get());
    const auto r = troisieme.get();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "le disque est plein");
    EXPECT_EQ(j.lire(), (std::vector<std::string>{"premier", "troisieme"}));
}
