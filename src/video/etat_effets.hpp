#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "commun/point_bureau.hpp"
#include "commun/verrou.hpp"
#include "plateforme/entrees_souris.hpp"
#include "video/horloge_video.hpp"

namespace pixomare {

// An effect that eases in and out; `cible` is the state it is heading for,
// what the recording bar shows as the switch.
struct ValeurAdoucie {
    bool cible = false;
};

// One mouse event of a recording. `t`: seconds since the effect state's
// `debut`; x, y: pixels from the zone's top-left corner.
struct EvenementSouris {
    double t = 0.0;
    float x = 0.0f, y = 0.0f;
    // 0 left, 1 right, 2 middle.
    uint8_t bouton = 0;
    // 0 move, 1 press, 2 release.
    uint8_t geste = 0;
};

// Mouse events stamped by the intake's thread, not yet taken in.
using CanalSouris = Verrou<std::vector<EvenementSouris>>;

// The effect state of one recording.
struct EtatEffets {
    ValeurAdoucie zoom;
    ValeurAdoucie projecteur;
    // The instant input was first taken, the zero of every event's `t`.
    InstantVideo debut{};
    // The zone's top-left corner on the desktop.
    PointBureau origine_zone;
    // Where the last mouse event of any kind was, zone pixels.
    float x = 0.0f, y = 0.0f;
    bool bouton_gauche = false;
    // The drawing layer shows: a press on it is logged as a move.
    bool dessin = false;
    // The mouse log, in arrival order.
    std::vector<EvenementSouris> journal;
    std::shared_ptr<CanalSouris> souris = std::make_shared<CanalSouris>();
    // The running intake, stopped with the record (declared last, so that
    // it ends first).
    std::unique_ptr<EcouteSouris> ecoute;
};

// Shared by the pipeline's threads and the effect commands, under its lock.
using EffetsPartages = std::shared_ptr<Verrou<EtatEffets>>;

}  // namespace pixomare
