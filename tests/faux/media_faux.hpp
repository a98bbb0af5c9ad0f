#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "plateforme/capture_video.hpp"
#include "plateforme/encodeur_video.hpp"
#include "video/horloge_video.hpp"

namespace pixomare::test {

// A recording clock that moves only when someone sleeps on it: every sleep
// advances it by its length, then `apres_attente` sees the new time. With
// `avance` off it moves only when the test sets `ns`, and sleeps are real.
struct HorlogeFausse {
    InstantVideo debut = InstantVideo{} + std::chrono::hours(1);
    std::atomic<int64_t> ns{0};
    bool avance = true;
    std::mutex mutex;
    std::function<void(double secondes)> apres_attente;

    HorlogeVideo horloge() {
        return {[this] { return debut + std::chrono::nanoseconds(ns.load()); },
                [this](std::chrono::milliseconds d) {
                    if (!avance) {
                        std::this_thread::sleep_for(d);
                        return;
                    }
                    const int64_t apres = ns += std::chrono::nanoseconds(d).count();
                    std::lock_guard g(mutex);
                    if (apres_attente) apres_attente(static_cast<double>(apres) / 1e9);
                }};
    }
    double secondes() const { return static_cast<double>(ns.load()) / 1e9; }
};

// What the fake encoder was given.
struct JournalEncodeur {
    struct Image {
        int64_t horodatage;
        TramePartagee trame;
        // The fake clock's time when the frame was sent, when one is set.
        double envoyee_a;
    };
    std::mutex mutex;
    std::vector<Image> images;
    uint64_t echantillons_son = 0;
    bool termine = false;
    bool abandonne = false;
    std::optional<std::string> refus_image;
    std::optional<std::string> refus_fin;
    HorlogeFausse* horloge = nullptr;
};

class EncodeurFaux : public EncodeurVideo {
public:
    explicit EncodeurFaux(std::shared_ptr<JournalEncodeur> j) : m_j(std::move(j)) {}
    Resultat<void> envoyer_image(TramePartagee trame, int64_t horodatage) override {
        std::lock_guard g(m_j->mutex);
        if (m_j->refus_image) return Erreur(*m_j->refus_image);
        m_j->images.push_back({horodatage, std::move(trame), m_j->horloge ? m_j->horloge->secondes() : 0.0});
        return {};
    }
    Resultat<void> envoyer_son(std::span<const int16_t> e) override {
        std::lock_guard g(m_j->mutex);
        m_j->echantillons_son += e.size() / 2;
        return {};
    }
    Resultat<void> terminer() override {
        std::lock_guard g(m_j->mutex);
        if (m_j->refus_fin) return Erreur(*m_j->refus_fin);
        m_j->termine = true;
        return {};
    }
    void abandonner() override {
        std::lock_guard g(m_j->mutex);
        m_j->abandonne = true;
    }

private:
    std::shared_ptr<JournalEncodeur> m_j;
};

class FabriqueEncodeursFausse : public FabriqueEncodeurs {
public:
    std::shared_ptr<JournalEncodeur> journal = std::make_shared<JournalEncodeur>();
    std::optional<std::string> refus;
    std::optional<ProfilEncodage> profil;

    Resultat<std::unique_ptr<EncodeurVideo>> ouvrir(const ProfilEncodage& p, const std::filesystem::path&) override {
        profil = p;
        if (refus) return Erreur(*refus);
        return std::make_unique<EncodeurFaux>(journal);
    }
};

// A capture driven by the test: it keeps the receiver, and the test hands
// images to it from its own thread.
class SourceCaptureFausse : public SourceCaptureVideo {
public:
    std::optional<std::string> refus;
    std::optional<ReglagesCaptureVideo> reglages;
    std::shared_ptr<RecepteurCapture> recepteur;
    std::atomic<bool> arretee{false};

    Resultat<std::unique_ptr<CaptureVideo>> demarrer(const ReglagesCaptureVideo& r,
                                                     std::shared_ptr<RecepteurCapture> rec) override {
        reglages = r;
        if (refus) return Erreur(*refus);
        recepteur = std::move(rec);
        struct Controle : CaptureVideo {
            std::atomic<bool>* arretee;
            void arreter() override { *arretee = true; }
        };
        auto c = std::make_unique<Controle>();
        c->arretee = &arretee;
        return std::unique_ptr<CaptureVideo>(std::move(c));
    }
};

// A zone image of one colour (B, G, R).
inline TramePartagee trame_unie(uint32_t l, uint32_t h, uint8_t b, uint8_t g, uint8_t r) {
    auto t = std::make_shared<TrameBgra>();
    t->largeur = l;
    t->hauteur = h;
    t->pixels.resize(size_t{4} * l * h);
    for (size_t i = 0; i < t->pixels.size(); i += 4) {
        t->pixels[i] = b;
        t->pixels[i + 1] = g;
        t->pixels[i + 2] = r;
        t->pixels[i + 3] = 0;
    }
    return t;
}

}  // namespace pixomare::test
