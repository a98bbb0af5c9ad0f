/*
 * Tests the Runtime's two bounded thread pools: tasks through lancer and essayer_lancer, and
 * blocking work through deposer_bloquant, attendre_bloquant and bloquant. It also covers the
 * hand-off to a main loop through the posting callback given at construction, and the handling of
 * thrown exceptions, refused thread starts and shutdown. FauxMain plays the main loop: the
 * callback only queues work, and nothing posted runs until a test calls pomper. Thread counts come
 * from /proc/self/task and pool membership from thread names, so the file relies on Linux.
 */
#include "commun/runtime.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "commun/cause_systeme.hpp"

using namespace pixomare;

namespace {
// A main thread stand-in: posted work runs when the test pumps it.
struct FauxMain {
    // Guards file, since pool threads post while the test thread pumps.
    std::mutex m;
    std::deque<Runtime::Travail> file;
    void poster(Runtime::Travail t) {
        std::lock_guard g(m);
        file.push_back(std::move(t));
    }
    // Drains until the queue is empty, including work posted by the work it runs.
    void pomper() {
        for (;;) {
            Runtime::Travail t;
            {
                std::lock_guard g(m);
                if (file.empty()) return;
                // Each item is moved out and the lock released before it runs, so a running item
                // can post more without deadlocking on m.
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
    // A thrown exception comes back as an error value carrying its message after the "Travail
    // interrompu" prefix.
    auto r = rt.attendre_bloquant([]() -> Resultat<int> { throw std::runtime_error("disque plein"); });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Travail interrompu : disque plein");
    // The runtime still works after the failed job.
    EXPECT_EQ(*rt.attendre_bloquant([]() -> Resultat<int> { return 7; }), 7);
}

static int fils_du_processus() {
    int n = 0;
    // Each entry of /proc/self/task is one live thread of the process.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

static std::string nom_du_fil() {
    // 16 bytes is the Linux limit for a thread name, terminator included.
    char nom[16] = {};
    pthread_getname_np(pthread_self(), nom, sizeof nom);
    return nom;
}

TEST(Runtime, LesReservoirsSontBornesEtMettentLeResteEnFile) {
    // Each job waits until as many run as the bound allows: past the bound
    // they queue, and every one still finishes.
    FauxMain main;
    // Bounds for the task pool and for the blocking pool, so five pool threads at most together.
    const BornesRuntime bornes{3, 2};
    Runtime rt([&](Runtime::Travail t) { main.poster(std::move(t)); }, bornes);
    // A sanitizer starts its own helper thread with the process's first
    // one: it must be there before the count starts.
    std::thread([] {}).join();
    const int avant = fils_du_processus();
    constexpr int N = 60;
    std::mutex m;
    std::condition_variable cv;
    // pic_fils is the most extra threads seen at once; pic_en_cours is the most bodies running
    // together.
    int en_cours = 0, debutes = 0, finis = 0, pic_fils = 0, pic_en_cours = 0;
    for (int i = 0; i < N; ++i) {
        // Even indices go to the task pool and odd ones to the blocking pool, 30 each.
        const bool tache = i % 2 == 0;
        const int borne = tache ? bornes.taches : bornes.bloquants;
        // borne is captured by value because it changes each iteration; everything else is
        // captured by reference and lives until the final wait.
        auto corps = [&, borne] {
            std::unique_lock g(m);
            ++en_cours;
            ++debutes;
            pic_en_cours = std::max(pic_en_cours, en_cours);
            pic_fils = std::max(pic_fils, fils_du_processus() - avant);
            cv.notify_all();
            // Held until the pool is full, or nothing more can come.
            cv.wait(g, [&] { return en_cours >= borne || debutes == N; });
            --en_cours;
            ++finis;
            cv.notify_all();
        };
        if (tache)
            rt.lancer(corps);
        else
            rt.deposer_bloquant(corps);
    }
    {
        std::unique_lock g(m);
        cv.wait(g, [&] { return finis == N; });
    }
    // Extra threads never exceed the sum of the two bounds.
    EXPECT_LE(pic_fils, bornes.taches + bornes.bloquants);
    EXPECT_LE(rt.fils_vivants(), rt.borne_fils());
    // At least two bodies ran at the same time, so the pools really run in parallel.
    EXPECT_GE(pic_en_cours, 2);
    // Both pools drain to idle within ten seconds.
    EXPECT_TRUE(rt.attendre_repos(std::chrono::seconds(10)));
}

TEST(Runtime, LeTravailBloquantDUneTacheSeFaitSurSonPropreFil) {
    FauxMain main;
    // One thread per pool: if the blocking body needed another thread while the task waited, the
    // thread name would show it.
    Runtime rt([&](Runtime::Travail t) { main.poster(std::move(t)); }, BornesRuntime{1, 1});
    std::promise<std::pair<std::string, std::string>> vu;
    rt.lancer([&] {
        const std::string dehors = nom_du_fil();
        // Called from a task thread, attendre_bloquant runs the body on that same thread.
        auto r = rt.attendre_bloquant([]() -> Resultat<std::string> { return nom_du_fil(); });
        vu.set_value({dehors, r.value_or("?")});
    });
    const auto [tache, bloquant] = vu.get_future().get();
    EXPECT_EQ(tache, "pix-tache");
    EXPECT_EQ(bloquant, "pix-tache") << "a second thread was held for the blocking body";
    // From outside the pools it still goes to the blocking pool.
    EXPECT_EQ(*rt.attendre_bloquant([]() -> Resultat<std::string> { return nom_du_fil(); }), "pix-bloquant");
}

TEST(Runtime, UnFilQuiNeDemarrePasDonneUneErreurEnFrancais) {
    FauxMain main;
    const DemarreurFil refus = [](std::function<void()>) -> Resultat<void> {
        // This starter refuses every thread start with EAGAIN.
        return Echec("Lancement du travail", cause_systeme(EAGAIN));
    };
    Runtime rt([&](Runtime::Travail t) { main.poster(std::move(t)); }, BornesRuntime{2, 2}, refus);
    bool lance = false;
    auto r = rt.essayer_lancer([&] { lance = true; });
    ASSERT_FALSE(r);
    // The runtime adds " impossible : " between the context given to Echec and the system cause.
    EXPECT_EQ(r.error(), "Lancement du travail impossible : " + cause_systeme(EAGAIN));
    auto b = rt.attendre_bloquant([]() -> Resultat<int> { return 1; });
    ASSERT_FALSE(b);
    // The blocking pool meets the same refusal and reports the same text.
    EXPECT_EQ(b.error(), r.error());
    EXPECT_FALSE(lance);
    // After the refusals, no thread is counted alive.
    EXPECT_EQ(rt.fils_vivants(), 0) << "a failed start must not stay counted";
    // Once threads can start again, the pool works and its end is not stuck.
    rt.definir_demarreur(demarrer_fil_systeme);
    EXPECT_EQ(*rt.attendre_bloquant([]() -> Resultat<int> { return 2; }), 2);
}

TEST(Runtime, UnFilRefuseNePerdPasLeTravailQuandUnAutreVit) {
    // One thread runs; the second start fails: the job waits for the first.
    FauxMain main;
    int demarres = 0;
    const DemarreurFil un_seul = [&](std::function<void()> corps) -> Resultat<void> {
        // The first call starts a real thread; every later call fails.
        if (demarres++ > 0) return Erreur("refusé");
        return demarrer_fil_systeme(std::move(corps));
    };
    Runtime rt([&](Runtime::Travail t) { main.poster(std::move(t)); }, BornesRuntime{4, 1}, un_seul);
    std::promise<void> libere;
    auto futur_libere = libere.get_future().share();
    std::promise<int> second;
    // The first job holds the only thread until libere is set.
    ASSERT_TRUE(rt.essayer_lancer([futur_libere] { futur_libere.wait(); }));
    // The second start is refused, yet essayer_lancer still succeeds, because the job is queued
    // for the live thread.
    ASSERT_TRUE(rt.essayer_lancer([&] { second.set_value(2); }));
    libere.set_value();
    EXPECT_EQ(second.get_future().get(), 2);
    // Only the one started thread is alive.
    EXPECT_EQ(rt.fils_vivants(), 1);
}

TEST(Runtime, ArreterLaisseFinirPuisRefuse) {
    FauxMain main;
    Runtime rt([&](Runtime::Travail t) { main.poster(std::move(t)); });
    std::atomic<int> faits = 0;
    for (int i = 0; i < 20; ++i) rt.lancer([&] { ++faits; });
    // arreter lets all twenty queued jobs finish before returning true.
    EXPECT_TRUE(rt.arreter(std::chrono::seconds(10)));
    EXPECT_EQ(faits, 20);
    EXPECT_EQ(rt.fils_vivants(), 0);
    // After shutdown, new tasks are refused and blocking work resolves to an error.
    EXPECT_FALSE(rt.essayer_lancer([&] { ++faits; }));
    auto r = rt.bloquant([]() -> Resultat<int> { return 1; }).get();
    EXPECT_FALSE(r);
}

TEST(Runtime, SurMainPasseParLaBoucle) {
    FauxMain main;
    Runtime rt([&](Runtime::Travail t) { main.poster(std::move(t)); });
    std::atomic<bool> fini = false;
    int vu = 0;
    rt.lancer([&] {
        // sur_main blocks the task until the main loop runs the lambda, here when pomper is
        // called.
        vu = rt.sur_main([] { return 42; });
        fini = true;
    });
    // The test thread must keep pumping, or sur_main would never return.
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
    // This job throws and nobody waits on it; the pool must survive it.
    rt.deposer_bloquant([] { throw std::runtime_error("disque plein"); });
    rt.deposer_bloquant([&fil] {
        char nom[16] = {};
        pthread_getname_np(pthread_self(), nom, sizeof nom);
        fil.set_value(nom);
    });
    // The second job still runs, on a blocking-pool thread.
    EXPECT_EQ(fil.get_future().get(), "pix-bloquant");
}
