#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "video/etat_moteur.hpp"
#include "video/horloge_video.hpp"
#include "video/reglages.hpp"

namespace pixomare {

inline constexpr uint32_t IMAGES_PAR_SECONDE = 30;

// Seconds from `debut` to `maintenant` (whole seconds plus nanoseconds),
// 0 when the clock reads earlier.
double secondes_depuis(InstantVideo debut, InstantVideo maintenant);

// The recording-clock time at which filmed time `t` falls: every ended
// pause that starts at or before it pushes it back by its length.
double heure_due(double t, const std::vector<std::pair<double, double>>& intervalles);

// Frame n's timestamp in 100 ns units, truncated.
int64_t horodatage_image(uint64_t n);

// Filmed seconds at recording-clock time `k`: held at the start of an open
// pause or of an ended pause holding k, less the ended pauses before that.
double temps_filme(double k, const Pauses& pauses);

// Bits per second for a zone: 0.07 bit per pixel at 30 images a second,
// held within 2 and 16 Mbit/s.
uint32_t debit_video(uint32_t largeur, uint32_t hauteur);

// The pointer is drawn by the screen capture only at its own size and
// unsmoothed; otherwise the engine draws it, or nobody does.
bool curseur_par_capture(const Reglages& reglages);

// The zone lies inside a W x H screen (sums in 64 bits).
bool zone_dans_ecran(const ZoneVideo& zone, uint32_t largeur_ecran, uint32_t hauteur_ecran);

// "Image : {e}", the engine's text for a failure of the picture side.
std::string erreur_image(const std::string& cause);
std::string texte_zone_hors_ecran(const ZoneVideo& zone, uint32_t largeur_ecran, uint32_t hauteur_ecran);

}  // namespace pixomare
