#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "commun/image.hpp"
#include "plateforme/ecran.hpp"

namespace pixomare {

// The monitor and the desktop's windows as they stood when an overlay
// opened. The opening grabs them while the overlay's page already loads;
// whoever reads them waits here, off the main thread.
class EcranFige {
public:
    struct Contenu {
        // None when the grab failed.
        std::shared_ptr<const ImageRgba> image;
        // Front-most first.
        std::vector<FenetreBureau> fenetres;
    };

    // The first call counts; it wakes every reader.
    void fournir(Contenu contenu);
    const Contenu& attendre() const;
    // Readers waiting now, so that a test can end an opening under one.
    size_t en_attente() const;

private:
    mutable std::mutex m_m;
    mutable std::condition_variable m_fourni_cv;
    mutable size_t m_en_attente = 0;
    bool m_fourni = false;
    Contenu m_contenu;
};

}  // namespace pixomare
