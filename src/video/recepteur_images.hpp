#pragma once

#include <cstdint>
#include <memory>

#include "plateforme/capture_video.hpp"
#include "video/etat_moteur.hpp"

namespace pixomare {

// The frame handler of one recording, called on the capture's thread: it
// checks each zone image against the screen, keeps the latest for the
// render thread and starts the recording clock with the first.
class RecepteurImages : public RecepteurCapture {
public:
    explicit RecepteurImages(std::shared_ptr<EtatMoteur> moteur) : m_moteur(std::move(moteur)) {}

    Resultat<bool> recevoir(const ImageCapturee& image) override;
    void perdue(const std::string& cause) override;

private:
    std::shared_ptr<EtatMoteur> m_moteur;
    // Images kept so far.
    uint64_t m_compteur = 0;
};

// RGBA with alpha 255 from a BGRX frame.
ImageRgba image_depuis_trame(const TrameBgra& trame);

}  // namespace pixomare
