#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "commun/resultat.hpp"
#include "commun/trames.hpp"

namespace pixomare {

// An MP4 of H.264 video and AAC sound.
struct ProfilEncodage {
    uint32_t largeur = 0, hauteur = 0;
    uint32_t debit_video = 0;
    uint32_t images_par_seconde = 30;
    uint32_t debit_son = 192'000;
    uint32_t canaux = 2;
    uint32_t frequence = 48'000;
    // x264's speed preset; ultrafast was chosen by measurement (the
    // recording benchmark).
    std::string preset = "ultrafast";
};

// Figures for the benchmark, in nanoseconds where they are times.
struct MesuresEncodeur {
    uint64_t images = 0;
    size_t file_max = 0;
    uint64_t conversion_ns = 0;
    uint64_t encodage_ns = 0;
};

// One MP4 being written. Encoding runs on a thread of the encoder's own
// behind a bounded queue; sends block while that queue is full, and answer
// the encoder's first failure once it has one.
class EncodeurVideo {
public:
    // Without terminer(), the destructor abandons.
    virtual ~EncodeurVideo() = default;
    // A frame of the profile's size, shown from `horodatage` (100 ns units).
    virtual Resultat<void> envoyer_image(TramePartagee trame, int64_t horodatage) = 0;
    // Interleaved 16-bit stereo at the profile's rate, following the last.
    virtual Resultat<void> envoyer_son(std::span<const int16_t> echantillons) = 0;
    // Encodes what is queued, completes and closes the file, waits for the
    // thread. Once only.
    virtual Resultat<void> terminer() = 0;
    // Drops what is queued, waits for the thread, closes the file without
    // completing it (the caller deletes it). Safe after anything.
    virtual void abandonner() = 0;
    virtual MesuresEncodeur mesures() const { return {}; }
};

class FabriqueEncodeurs {
public:
    virtual ~FabriqueEncodeurs() = default;
    // The error is a French description of what the media library refused.
    virtual Resultat<std::unique_ptr<EncodeurVideo>> ouvrir(const ProfilEncodage& profil,
                                                            const std::filesystem::path& chemin) = 0;
};

// libx264 in yuv420p with BT.709 tags and the native AAC encoder.
std::unique_ptr<FabriqueEncodeurs> creer_fabrique_encodeurs_ffmpeg();

}  // namespace pixomare
