#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace pixomare {

// One image of a recording: 8-bit B, G, R, X, rows top to bottom, no padding.
struct TrameBgra {
    uint32_t largeur = 0;
    uint32_t hauteur = 0;
    std::vector<uint8_t> pixels;
};

// A frame handed along the pipeline. Whoever holds a reference may read it;
// the pool takes the buffer back only when the last reference goes, so a
// frame the encoder still queues is never written over.
using TramePartagee = std::shared_ptr<const TrameBgra>;

// Frame buffers of one size, reused once every holder has let go. Buffers
// given back after the pool is gone are simply freed.
class ReserveTrames : public std::enable_shared_from_this<ReserveTrames> {
public:
    static std::shared_ptr<ReserveTrames> creer(uint32_t largeur, uint32_t hauteur, size_t gardees = 6) {
        return std::shared_ptr<ReserveTrames>(new ReserveTrames(largeur, hauteur, gardees));
    }

    // A buffer nobody else holds, at the pool's size; its pixels are
    // whatever the last user left.
    std::shared_ptr<TrameBgra> prendre() {
        std::unique_ptr<TrameBgra> trame;
        {
            std::lock_guard g(m_mutex);
            if (!m_libres.empty()) {
                trame = std::move(m_libres.back());
                m_libres.pop_back();
            }
        }
        if (!trame) {
            trame = std::make_unique<TrameBgra>();
            trame->largeur = m_largeur;
            trame->hauteur = m_hauteur;
            trame->pixels.resize(size_t{4} * m_largeur * m_hauteur);
            std::lock_guard g(m_mutex);
            ++m_creees;
        }
        std::weak_ptr<ReserveTrames> reserve = weak_from_this();
        return std::shared_ptr<TrameBgra>(trame.release(), [reserve](TrameBgra* t) {
            std::unique_ptr<TrameBgra> rendue(t);
            if (auto r = reserve.lock()) r->rendre(std::move(rendue));
        });
    }

    // Buffers made so far: how many frames were ever in flight at once.
    size_t creees() {
        std::lock_guard g(m_mutex);
        return m_creees;
    }

private:
    ReserveTrames(uint32_t largeur, uint32_t hauteur, size_t gardees)
        : m_largeur(largeur), m_hauteur(hauteur), m_gardees(gardees) {}

    void rendre(std::unique_ptr<TrameBgra> trame) {
        std::lock_guard g(m_mutex);
        if (m_libres.size() < m_gardees) m_libres.push_back(std::move(trame));
    }

    uint32_t m_largeur, m_hauteur;
    size_t m_gardees;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<TrameBgra>> m_libres;
    size_t m_creees = 0;
};

}  // namespace pixomare
