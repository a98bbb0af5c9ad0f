#include "plateforme/encodeur_en_file.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace pixomare;

namespace {

// What the slow encoder saw, checked as it went.
struct Suivi {
    std::mutex mutex;
    std::vector<int64_t> horodatages;
    // Frames whose pixels were not all the ones sent with them.
    size_t abimees = 0;
    // Sends completed beyond what the queue may hold, seen at some frame.
    size_t depassements = 0;
    std::atomic<size_t> envoyees{0};
    std::optional<std::string> refus_a;
    bool termine = false, abandonne = false;
};

// Takes 1 ms a frame, far slower than the sender.
struct CodageLent : CodageMedia {
    std::shared_ptr<Suivi> s;
    explicit CodageLent(std::shared_ptr<Suivi> suivi) : s(std::move(suivi)) {}
    Resultat<void> image(const TramePartagee& t, int64_t horodatage) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard g(s->mutex);
        const auto n = static_cast<size_t>(horodatage);
        // Frames 0..n have left the queue, which holds 8 at most.
        if (s->envoyees > n + 1 + 8) ++s->depassements;
        for (uint8_t p : t->pixels)
            if (p != static_cast<uint8_t>(n)) {
                ++s->abimees;
                break;
            }
        s->horodatages.push_back(horodatage);
        if (s->refus_a && n == 50) return Erreur(*s->refus_a);
        return {};
    }
    Resultat<void> son(std::span<const int16_t>) override { return {}; }
    Resultat<void> terminer() override {
        std::lock_guard g(s->mutex);
        s->termine = true;
        return {};
    }
    void abandonner() override {
        std::lock_guard g(s->mutex);
        s->abandonne = true;
    }
};

// Sends `n` frames from a pool as fast as the queue takes them, each
// filled with its own number; the pool reuses a buffer once released.
Resultat<void> envoyer(EncodeurVideo& e, Suivi& s, ReserveTrames& reserve, size_t n) {
    for (size_t k = 0; k < n; ++k) {
        auto trame = reserve.prendre();
        std::fill(trame->pixels.begin(), trame->pixels.end(), static_cast<uint8_t>(k));
        if (auto r = e.envoyer_image(std::move(trame), static_cast<int64_t>(k)); !r) return r;
        ++s.envoyees;
    }
    return {};
}

}  // namespace

TEST(EncodeurEnFile, UnEncodeurLentRetientLEnvoiSansPerdreNiEcraserDImage) {
    auto suivi = std::make_shared<Suivi>();
    // Keeps every buffer given back: those made are those in flight at once.
    auto reserve = ReserveTrames::creer(16, 16, 32);
    auto e = encodeur_en_file(std::make_unique<CodageLent>(suivi), 16, 16);
    ASSERT_TRUE(envoyer(*e, *suivi, *reserve, 300));
    ASSERT_TRUE(e->terminer());
    std::lock_guard g(suivi->mutex);
    ASSERT_EQ(suivi->horodatages.size(), 300u);
    for (size_t k = 0; k < 300; ++k) EXPECT_EQ(suivi->horodatages[k], static_cast<int64_t>(k));
    EXPECT_EQ(suivi->abimees, 0u);
    // Sends waited for room: the queue filled up and never held more.
    EXPECT_EQ(suivi->depassements, 0u);
    EXPECT_EQ(e->mesures().file_max, 8u);
    EXPECT_EQ(e->mesures().images, 300u);
    // Buffers in flight: the queue's 8, the one encoded, the one being filled.
    EXPECT_LE(reserve->creees(), 10u);
    EXPECT_TRUE(suivi->termine);
    EXPECT_FALSE(suivi->abandonne);
}

TEST(EncodeurEnFile, UnRefusArreteLesEnvoisEtAbandonneLeFichier) {
    auto suivi = std::make_shared<Suivi>();
    suivi->refus_a = "disque plein";
    auto reserve = ReserveTrames::creer(16, 16);
    auto e = encodeur_en_file(std::make_unique<CodageLent>(suivi), 16, 16);
    const auto r = envoyer(*e, *suivi, *reserve, 300);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "disque plein");
    EXPECT_EQ(e->terminer().error(), "disque plein");
    std::lock_guard g(suivi->mutex);
    EXPECT_EQ(suivi->horodatages.size(), 51u);
    EXPECT_FALSE(suivi->termine);
    EXPECT_TRUE(suivi->abandonne);
}

TEST(EncodeurEnFile, LAbandonRendLesImagesEnAttente) {
    auto suivi = std::make_shared<Suivi>();
    auto reserve = ReserveTrames::creer(16, 16);
    auto e = encodeur_en_file(std::make_unique<CodageLent>(suivi), 16, 16);
    std::weak_ptr<const TrameBgra> derniere;
    for (int k = 0; k < 5; ++k) {
        auto t = reserve->prendre();
        std::fill(t->pixels.begin(), t->pixels.end(), static_cast<uint8_t>(k));
        derniere = t;
        ASSERT_TRUE(e->envoyer_image(std::move(t), k));
    }
    e->abandonner();
    EXPECT_TRUE(derniere.expired());
    EXPECT_FALSE(e->envoyer_image(reserve->prendre(), 5));
    EXPECT_EQ(e->terminer().error(), "encodeur déjà fermé");
    std::lock_guard g(suivi->mutex);
    EXPECT_TRUE(suivi->abandonne);
    EXPECT_FALSE(suivi->termine);
}
