#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "commun/json_strict.hpp"
#include "plateforme/raccourcis_globaux.hpp"

namespace pixomare {

// The mouse triggers of the shortcut slots, served by the thread
// "crochet-souris". The platform grabs the trigger buttons for us (the X
// server keeps their press and release from the window under the pointer);
// this state decides which grabs to hold, recognises a trigger from atomic
// values alone on the platform's event thread, and starts the slot's action
// from its own thread. A managed state: built at set-up, it stops its
// thread when destroyed.
class CrochetSouris {
public:
    // Starts the action of slot 0 to 5; only schedules work.
    using Declencher = std::function<void(size_t index)>;

    CrochetSouris(RaccourcisGlobaux& plateforme, Declencher declencher);
    ~CrochetSouris();
    CrochetSouris(const CrochetSouris&) = delete;
    CrochetSouris& operator=(const CrochetSouris&) = delete;

    RaccourcisGlobaux& plateforme() { return m_plateforme; }

    // Starts the thread once and waits up to 2 s for it to be ready; a
    // thread that cannot be created leaves the hook refused for good.
    void demarrer();
    bool en_marche() const { return m_en_marche; }

    // Key of each slot's mouse trigger: modifiers × 256 + button, 0 = none.
    void publier_cle(size_t index, uint16_t cle) { m_cles[index] = cle; }
    uint16_t cle(size_t index) const { return m_cles[index]; }
    // Suspended: the grabs are released so that clicks pass through.
    void suspendre(bool suspendu);
    bool refuse() const { return m_refuse; }

    // Has the thread make the grabs match the keys and the suspension, and
    // waits for it (not at all before the thread runs: its first pass does
    // it). The thread never takes a state lock, so callers may hold one.
    void reevaluer();

    // Starts the action of the slot at once, from the calling thread.
    void declencher(size_t index) { m_declencher(index); }

    // The platform's button events: what a hook procedure would decide.
    // Never blocks.
    void procedure(const PressionBouton& p);

    // The development probe's actions.
    JsonOrdonne sonde() const;
    void retirer();
    void oublier() { m_duree_max_ns = 0; }

private:
    enum class Genre { declencher, reevaluer, retirer };
    struct Message {
        Genre genre;
        size_t index = 0;
        std::shared_ptr<std::promise<void>> fait;
    };

    bool poster(Message m);
    void boucle();
    void traiter(const Message& m);
    void tic();
    void installer();
    void enlever();
    bool une_cle() const;

    RaccourcisGlobaux& m_plateforme;
    Declencher m_declencher;

    std::array<std::atomic<uint16_t>, 6> m_cles{};
    std::atomic<bool> m_suspendu{false};
    std::atomic<bool> m_refuse{false};
    std::atomic<bool> m_pose{false};
    std::atomic<uint64_t> m_derniere_position{0};
    std::atomic<uint32_t> m_reposes{0};
    std::atomic<uint64_t> m_duree_max_ns{0};
    std::atomic<bool> m_en_marche{false};

    // Thread only: whether the grabs are really held (false after the
    // probe's "retirer" while the hook still counts as put).
    bool m_saisies_tenues = false;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Message> m_file;
    bool m_lance = false;
    bool m_arret = false;
    bool m_pret = false;
    std::thread m_fil;
};

}  // namespace pixomare
