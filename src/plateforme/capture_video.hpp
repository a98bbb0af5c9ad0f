#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "commun/resultat.hpp"
#include "commun/trames.hpp"

namespace pixomare {

// What a recording asks of the screen: one zone of one monitor.
struct ReglagesCaptureVideo {
    // The filmed monitor's top-left corner, desktop pixels; the monitor is
    // the one holding the pixel just inside that corner, else the nearest.
    int32_t x_ecran = 0, y_ecran = 0;
    // The zone, physical pixels from the monitor's corner.
    uint32_t x = 0, y = 0, largeur = 0, hauteur = 0;
    // The pointer drawn into the frames.
    bool curseur = true;
    std::chrono::milliseconds intervalle_min{33};
};

// One capture of the zone. `largeur_ecran` and `hauteur_ecran` are the
// monitor's size when the capture was taken; `zone` is null when the zone
// does not lie inside it (the receiver reports it).
struct ImageCapturee {
    uint32_t largeur_ecran = 0, hauteur_ecran = 0;
    TramePartagee zone;
};

// Called on the capture's own thread.
class RecepteurCapture {
public:
    virtual ~RecepteurCapture() = default;
    // true asks the capture to end after this call; an error ends it too.
    virtual Resultat<bool> recevoir(const ImageCapturee& image) = 0;
    // The capture ended by itself on a failure of the display.
    virtual void perdue(const std::string& cause) = 0;
};

// Figures for the benchmark: grabs made, and their time (nanoseconds)
// spent waiting for the display's copy and then filling the frame.
struct MesuresCapture {
    uint64_t images = 0;
    uint64_t copie_serveur_ns = 0;
    uint64_t remplissage_ns = 0;
};

// A running capture. Images come only when the zone changed (or the
// pointer, when drawn), at most one per `intervalle_min`.
class CaptureVideo {
public:
    // Stops and waits, like arreter().
    virtual ~CaptureVideo() = default;
    // Asks the capture to end and waits for its thread; safe to call twice.
    virtual void arreter() = 0;
    virtual MesuresCapture mesures() const { return {}; }
};

class SourceCaptureVideo {
public:
    virtual ~SourceCaptureVideo() = default;
    // Starts the capture thread; the receiver is held until it ends. The
    // error is a French description of what the display refused.
    virtual Resultat<std::unique_ptr<CaptureVideo>> demarrer(const ReglagesCaptureVideo& reglages,
                                                             std::shared_ptr<RecepteurCapture> recepteur) = 0;
};

// The X server named by `affichage` ("" for $DISPLAY); each capture opens a
// connection of its own.
std::unique_ptr<SourceCaptureVideo> creer_source_capture_x11(std::string affichage = "");

}  // namespace pixomare
