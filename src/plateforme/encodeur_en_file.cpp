/*
 * Runs a CodageMedia on a thread of its own behind a bounded queue. Senders put frames and sound
 * into a deque under one mutex and wait on one condition variable while the bounds are reached.
 * The thread takes messages in order and encodes them outside the lock. The first failure is kept
 * in m_erreur, empties the queue and wakes every waiter, so every later send answers it. terminer
 * lets the thread drain the queue, then completes the file on the caller's thread; abandonner
 * drops the queue and discards the file, unless it was already finished.
 */
#include "plateforme/encodeur_en_file.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "commun/cause_systeme.hpp"
#include "commun/rappel_c.hpp"

namespace pixomare {
namespace {

// One queued item: a frame with its time when `trame` is set, else a block of samples.
struct Message {
    TramePartagee trame;
    int64_t horodatage = 0;
    std::vector<int16_t> son;
};

class EncodeurEnFile : public EncodeurVideo {
public:
    EncodeurEnFile(std::unique_ptr<CodageMedia> codage, uint32_t largeur, uint32_t hauteur, BornesFile bornes)
        : m_codage(std::move(codage)), m_largeur(largeur), m_hauteur(hauteur), m_bornes(bornes) {
        // Without its thread the encoder only answers with the reason, and
        // the recording fails instead of the process.
        try {
            // When the thread cannot start, m_erreur is set at once, so every send and terminer
            // return that reason.
            m_fil = std::thread([this] { boucle_gardee(); });
        } catch (const std::system_error& x) {
            m_erreur = "fil d'encodage impossible à créer : " + cause_systeme(x.code());
        }
    }
    ~EncodeurEnFile() override { abandonner(); }

    Resultat<void> envoyer_image(TramePartagee trame, int64_t horodatage) override {
        // A null frame or one of another size is refused before it is queued.
        if (!trame || trame->largeur != m_largeur || trame->hauteur != m_hauteur)
            return Erreur("image de taille inattendue");
        Message m;
        m.trame = std::move(trame);
        m.horodatage = horodatage;
        return deposer(std::move(m));
    }

    Resultat<void> envoyer_son(std::span<const int16_t> e) override {
        // An empty block is accepted without queueing anything.
        if (e.empty()) return {};
        Message m;
        m.son.assign(e.begin(), e.end());
        return deposer(std::move(m));
    }

    Resultat<void> terminer() override {
        {
            std::lock_guard g(m_mutex);
            // After terminer or abandonner has run, a second finish is refused.
            if (m_fini) return Erreur("encodeur déjà fermé");
            m_fin_demandee = true;
        }
        m_change.notify_all();
        // The thread ends only once the queue is empty, so everything sent before this is encoded.
        if (m_fil.joinable()) m_fil.join();
        std::optional<std::string> erreur;
        {
            std::lock_guard g(m_mutex);
            m_fini = true;
            erreur = m_erreur;
        }
        // A thread failure skips completing the file; any failure then deletes it.
        auto r = erreur ? Resultat<void>(Erreur(*erreur)) : m_codage->terminer();
        if (!r) m_codage->abandonner();
        return r;
    }

    void abandonner() override {
        {
            std::lock_guard g(m_mutex);
            m_abandon = true;
            // Queued frames are released now; senders blocked in deposer wake and get "encodeur
            // fermé".
            m_file.clear();
            m_images_en_file = 0;
        }
        m_change.notify_all();
        if (m_fil.joinable()) m_fil.join();
        {
            std::lock_guard g(m_mutex);
            // After terminer, the destructor's abandonner stops here, so the file is neither
            // completed nor deleted twice.
            if (m_fini) return;
            m_fini = true;
        }
        m_codage->abandonner();
    }

    MesuresEncodeur mesures() const override {
        auto m = m_codage->mesures();
        std::lock_guard g(m_mutex);
        m.images = m_images;
        m.file_max = m_file_max;
        return m;
    }

private:
    Resultat<void> deposer(Message m) {
        std::unique_lock g(m_mutex);
        const bool image = static_cast<bool>(m.trame);
        // Sound is bounded only by the message count, frames by both counts: with the defaults, a
        // ninth queued frame waits while sound can still be queued up to 256 messages.
        m_change.wait(g, [&] {
            return m_erreur || m_abandon || m_fin_demandee ||
                   (m_file.size() < m_bornes.messages && (!image || m_images_en_file < m_bornes.images));
        });
        if (m_erreur) return Erreur(*m_erreur);
        if (m_abandon || m_fin_demandee) return Erreur("encodeur fermé");
        if (image) ++m_images_en_file;
        m_file.push_back(std::move(m));
        // The peak counts queued frames, not messages.
        m_file_max = std::max(m_file_max, m_images_en_file);
        g.unlock();
        // Wakes the encoding thread waiting for work.
        m_change.notify_all();
        return {};
    }

    // Nothing may leave the thread: a throw ends the encoding with its text,
    // and the writers waiting on the queue are let go.
    void boucle_gardee() noexcept {
        try {
            boucle();
        } catch (...) {
            sans_exception([&] {
                std::lock_guard g(m_mutex);
                m_erreur = texte_interruption(std::current_exception());
                m_file.clear();
                m_images_en_file = 0;
            });
            m_change.notify_all();
        }
    }

    void boucle() {
        for (;;) {
            Message m;
            {
                std::unique_lock g(m_mutex);
                m_change.wait(g, [&] { return m_abandon || m_fin_demandee || !m_file.empty(); });
                // On abandon, the thread stops at once; on a finish request, it keeps going until
                // the queue is empty.
                if (m_abandon || m_file.empty()) return;
                m = std::move(m_file.front());
                m_file.pop_front();
                if (m.trame) --m_images_en_file;
            }
            // Taking a message frees a place, which lets a blocked sender go on.
            m_change.notify_all();
            const bool image = static_cast<bool>(m.trame);
            // Encoding runs without the lock, so senders can queue meanwhile.
            auto r = image ? m_codage->image(m.trame, m.horodatage) : m_codage->son(m.son);
            // The frame goes back to its pool before the next is taken.
            m.trame.reset();
            std::lock_guard g(m_mutex);
            // Only frames encoded without error are counted.
            if (image && r) ++m_images;
            if (!r) {
                m_erreur = r.error();
                m_file.clear();
                m_images_en_file = 0;
                m_change.notify_all();
                return;
            }
        }
    }

    std::unique_ptr<CodageMedia> m_codage;
    uint32_t m_largeur, m_hauteur;
    BornesFile m_bornes;
    mutable std::mutex m_mutex;
    std::condition_variable m_change;
    std::deque<Message> m_file;
    size_t m_images_en_file = 0, m_file_max = 0;
    uint64_t m_images = 0;
    bool m_fin_demandee = false, m_abandon = false, m_fini = false;
    std::optional<std::string> m_erreur;
    std::thread m_fil;
};

}  // namespace

// The thread starts in the constructor, so frames may be sent as soon as this returns.
std::unique_ptr<EncodeurVideo> encodeur_en_file(std::unique_ptr<CodageMedia> codage, uint32_t largeur, uint32_t hauteur,
                                                BornesFile bornes) {
    return std::make_unique<EncodeurEnFile>(std::move(codage), largeur, hauteur, bornes);
}

}  // namespace pixomare
