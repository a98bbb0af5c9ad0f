#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "commun/resultat.hpp"
#include "commun/trames.hpp"
#include "plateforme/encodeur_video.hpp"

namespace pixomare {

// The work of one MP4, done one call at a time on the queue's thread (the
// finish and the abandon on the caller's, once that thread has ended).
class CodageMedia {
public:
    virtual ~CodageMedia() = default;
    // `trame` is never null; the same frame may come again (a still screen).
    virtual Resultat<void> image(const TramePartagee& trame, int64_t horodatage) = 0;
    virtual Resultat<void> son(std::span<const int16_t> echantillons) = 0;
    // Flushes the codecs, completes the file and gives it its name.
    virtual Resultat<void> terminer() = 0;
    // Lets the file go without completing it and deletes it.
    virtual void abandonner() = 0;
    virtual MesuresEncodeur mesures() const { return {}; }
};

struct BornesFile {
    // Frames waiting at most: past that, a send waits for the encoder.
    size_t images = 8;
    // Messages of any kind (sound included) waiting at most.
    size_t messages = 256;
};

// An encoder whose work runs on a thread of its own behind a bounded queue.
// A queued frame is held by reference until encoded: its buffer is never
// reused meanwhile. Frames must be `largeur` x `hauteur`.
std::unique_ptr<EncodeurVideo> encodeur_en_file(std::unique_ptr<CodageMedia> codage, uint32_t largeur, uint32_t hauteur,
                                                BornesFile bornes = {});

}  // namespace pixomare
