#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "commun/image.hpp"
#include "commun/trames.hpp"
#include "commun/verrou.hpp"
#include "plateforme/capture_video.hpp"
#include "plateforme/encodeur_video.hpp"
#include "video/horloge_video.hpp"

namespace pixomare {

// Physical pixels from the filmed screen's top-left corner.
struct ZoneVideo {
    uint32_t x = 0, y = 0, largeur = 0, hauteur = 0;
};

// Sound levels (or gains) of the microphone and of the computer's sound.
struct NiveauxSon {
    float micro = 0.0f;
    float son = 0.0f;
};

// Times in seconds since the engine's start instant.
struct Pauses {
    // The pause in progress, if any.
    std::optional<double> debut_pause;
    // Ended pauses (debut, fin), in the order they ended.
    std::vector<std::pair<double, double>> intervalles;
};

// The engine record of one recording, shared by the pipeline's threads, the
// end task, the pause command and the state view. Each lock is taken alone,
// or nested inside the recording state's lock, never the other way round.
struct EtatMoteur {
    // Set once, when the first captured image has been handled.
    Verrou<std::optional<InstantVideo>> horloge;
    Verrou<Pauses> pauses;
    Verrou<std::vector<std::string>> notes;
    Verrou<NiveauxSon> niveaux;
    // The first error of the engine; later ones are dropped.
    Verrou<std::optional<std::string>> derniere_erreur;
    // Only ever goes from off to on.
    std::atomic<bool> arret{false};
    ZoneVideo zone;
    // The latest zone image, reused by every frame until a newer one comes.
    Verrou<TramePartagee> image_recente;
    // The first filmed image, for the video's thumbnail.
    Verrou<std::optional<ImageRgba>> premiere_image;
    // Seconds of filmed time at which the recording ends, set by the end task.
    Verrou<std::optional<double>> fin;
    // Emptied when the encoder is finished or abandoned.
    Verrou<std::unique_ptr<EncodeurVideo>> encodeur;
    HorlogeVideo horloge_video = horloge_video_systeme();
    // For the benchmark: frames sent and the largest lag behind their due time.
    std::atomic<uint64_t> images_envoyees{0};
    std::atomic<int64_t> retard_max_ns{0};
};

// The worker threads of a recording, in start order. Joined by the stop;
// one still running when this goes is stopped through the engine and joined,
// so a forgotten handle never ends the process.
struct FilsTournage {
    std::shared_ptr<EtatMoteur> moteur;
    std::vector<std::thread> fils;

    FilsTournage() = default;
    FilsTournage(FilsTournage&&) = default;
    // Ends its own threads first, as the destructor does.
    FilsTournage& operator=(FilsTournage&& autre);
    ~FilsTournage();
    void attendre();

private:
    // Raises the stop flag when a thread still runs, then joins them all.
    void finir();
};

// The handle of a running recording.
struct Tournage {
    std::shared_ptr<EtatMoteur> moteur;
    std::filesystem::path chemin;
    FilsTournage fils;
    // Empty when the capture is not running.
    std::unique_ptr<CaptureVideo> capture;
};

// Filmed time in milliseconds, pauses taken out: frozen at the start of a
// pause in progress (or of an ended pause that holds the present, when the
// clocks drift), 0 before the engine's clock starts.
uint64_t duree_active_ms(const Tournage& tournage, InstantVideo maintenant);

// Keeps the first error text, drops later ones, and raises the stop flag.
void noter_erreur_moteur(EtatMoteur& moteur, std::string texte);

}  // namespace pixomare
