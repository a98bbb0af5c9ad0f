#include "commun/runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <latch>
#include <mutex>
#include <pthread.h>
#include <stdexcept>

using namespace pixomare;

namespace {
// A main thread stand-in: posted work runs when the test pumps it.
struct FauxMain {
    std::mutex m;
    std::deque<Runtime::Travail> file;
    void poster(Runtime::Travail t) {
        std::lock_guard g(m);
        file.push_back(std::move(t));
    }
    void pomper() {
        for (;;) {
            Runtime::Travail t;
            {
                std::lock_guard g(m);
                if (file.empty()) return;
                t = std::move(file.front());
                file.pop_front();
            }
            t();
        }
    }
};
}  // namespace

TEST(Runtime, TacheQuiMeurtDonneTravailInterrompu) {
    FauxMain main;
    Runtime rt([&](Runtime::Travail t) { main.poster(std::move(t)); });
    auto r = rt.attendre_bloquant([]() -> Resultat<int> { throw std::runtime_error("disque plein"); });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Travail interrompu : disque plein");
    EXPECT_EQ(*rt.attendre_bloquant([]() -> Resultat<int> { return 7; }), 7);
}

TEST(Runtime, LeReservoirGranditQuandToutLeMondeAttend) {
    // 64 jobs that each wait for all the others: a fixed-size pool would hang.
    FauxMain main;
    Runtime rt([&](Runtime::Travail t) { main.poster(std::move(t)); });
    constexpr int N = 64;
    std::latch tous(N);
    std::vector<std::future<Resultat<int>>> futurs;
    for (int i = 0; i < N; ++i)
        futurs.push_back(rt.bloquant([&tous, i]() -> Resultat<int> {
            tous.arrive_and_wait();
            return i;
        }));
    int somme = 0;
    for (auto& f : futurs) somme += *f.get();
    EXPECT_EQ(somme, N * (N - 1) / 2);
}

TEST(Runtime, SurMainPasseParLaBoucle) {
    FauxMain main;
    Runtime rt([&](Runtime::Travail t) { main.poster(std::move(t)); });
    std::atomic<bool> fini = false;
    int vu = 0;
    rt.lancer([&] {
        vu = rt.sur_main([] { return 42; });
        fini = true;
    });
    while (!fini) {
        main.pomper();
        std::this_thread::yield();
    }
    EXPECT_EQ(vu, 42);
}

TEST(Runtime, TravailSansAttenteSurLeReservoirBloquant) {
    // A job that dies takes neither the pool nor the next job with it.
    FauxMain main;
    Runtime rt([&](Runtime::Travail t) { main.poster(std::move(t)); });
    std::promise<std::string> fil;
    rt.deposer_bloquant([] { throw std::runtime_error("disque plein"); });
    rt.deposer_bloquant([&fil] {
        char nom[16] = {};
        pthread_getname_np(pthread_self(), nom, sizeof nom);
        fil.set_value(nom);
    });
    EXPECT_EQ(fil.get_future().get(), "pix-bloquant");
}
