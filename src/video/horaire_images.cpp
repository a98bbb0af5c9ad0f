/*
 * Holds the arithmetic of the frame schedule. It converts clock spans to seconds and maps between
 * filmed time and recording-clock time across pauses. It also gives frame timestamps, the bit
 * rate, a zone check and error texts.
 */
#include "video/horaire_images.hpp"

#include <chrono>
#include <cmath>

#include "commun/saturation.hpp"

namespace pixomare {

double secondes_depuis(InstantVideo debut, InstantVideo maintenant) {
    if (maintenant <= debut) return 0.0;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(maintenant - debut).count();
    return static_cast<double>(ns / 1'000'000'000) + static_cast<double>(ns % 1'000'000'000) / 1e9;
}

// Intervals are taken in their stored order while d grows, so a pause that starts after t but
// before the pushed-back time also counts; e.g. t 5 with (2,4),(6,8): d 7, then 9.
double heure_due(double t, const std::vector<std::pair<double, double>>& intervalles) {
    double d = t;
    for (const auto& [a, b] : intervalles)
        if (a <= d) d += b - a;
    return d;
}

int64_t horodatage_image(uint64_t n) {
    // An hour is about 108 000 frames: far below where n × 10⁷ overflows.
    return static_cast<int64_t>(n * 10'000'000ull / IMAGES_PAR_SECONDE);
}

double temps_filme(double k, const Pauses& pauses) {
    double e = k;
    // Same freeze rule as duree_active_ms. An open pause begun at or before k holds e at its
    // start.
    if (pauses.debut_pause && k >= *pauses.debut_pause) {
        e = *pauses.debut_pause;
    } else {
        for (const auto& [a, b] : pauses.intervalles) {
            if (a <= k && k < b) {
                e = a;
                break;
            }
        }
    }
    double p = 0.0;
    for (const auto& [a, b] : pauses.intervalles)
        if (b <= e) p += b - a;
    return e - p;
}

uint32_t debit_video(uint32_t largeur, uint32_t hauteur) {
    // E.g. 1920 × 1080 × 30 × 0.07 = 4 354 560, inside the bounds. 640 × 480 gives 645 120, raised
    // to 2 000 000.
    const double brut = static_cast<double>(hauteur) * static_cast<double>(largeur) * 30.0 * 0.07;
    return borne(sature_arrondi<uint32_t>(brut), 2'000'000u, 16'000'000u);
}

// !(curseurTaille > 1.0f) is also true for a NaN size.
bool curseur_par_capture(const Reglages& r) { return r.curseur && !(r.curseurTaille > 1.0f) && !r.curseurLisse; }

bool zone_dans_ecran(const ZoneVideo& z, uint32_t l, uint32_t h) {
    // Widened so that the sums cannot wrap; e.g. 4 000 000 000 + 500 000 000 exceeds uint32 but
    // not uint64.
    return uint64_t{z.x} + z.largeur <= l && uint64_t{z.y} + z.hauteur <= h;
}

std::string erreur_image(const std::string& cause) { return "Image : " + cause; }

std::string texte_zone_hors_ecran(const ZoneVideo& z, uint32_t l, uint32_t h) {
    return "la zone " + std::to_string(z.largeur) + " x " + std::to_string(z.hauteur) + " en (" + std::to_string(z.x) +
           ", " + std::to_string(z.y) + ") sort de l'écran filmé (" + std::to_string(l) + " x " + std::to_string(h) +
           ")";
}

}  // namespace pixomare
