/*
 * Takes each zone image from the capture thread into the recording's shared engine state, and
 * converts frames to RGBA. recevoir refuses a zone that no longer fits the screen, or a zone image
 * of the wrong size, and records that error in the engine. Otherwise it stores the first image as
 * an RGBA picture, replaces the latest-image slot read by the render thread, and sets the start
 * clock once. It answers true once the engine is stopped or has an end time, and false after
 * keeping an image.
 */
#include "video/recepteur_images.hpp"

#include "video/horaire_images.hpp"

namespace pixomare {

ImageRgba image_depuis_trame(const TrameBgra& trame) {
    ImageRgba image;
    image.largeur = trame.largeur;
    image.hauteur = trame.hauteur;
    image.pixels.resize(trame.pixels.size());
    // The i + 3 bound skips a trailing partial pixel, whose bytes stay zero from the resize. Bytes
    // 0 and 2 swap, and the unused fourth byte becomes opaque.
    for (size_t i = 0; i + 3 < trame.pixels.size(); i += 4) {
        image.pixels[i] = trame.pixels[i + 2];
        image.pixels[i + 1] = trame.pixels[i + 1];
        image.pixels[i + 2] = trame.pixels[i];
        image.pixels[i + 3] = 255;
    }
    return image;
}

Resultat<bool> RecepteurImages::recevoir(const ImageCapturee& image) {
    auto& moteur = *m_moteur;
    if (moteur.arret) return true;
    if (moteur.fin.verrouiller_malgre_poison()->has_value()) return true;

    const ZoneVideo& zone = moteur.zone;
    if (!zone_dans_ecran(zone, image.largeur_ecran, image.hauteur_ecran)) {
        const auto texte = erreur_image(texte_zone_hors_ecran(zone, image.largeur_ecran, image.hauteur_ecran));
        noter_erreur_moteur(moteur, texte);
        return Erreur(texte);
    }
    // For example, a 100×50 zone needs exactly 4·100·50 = 20000 bytes.
    if (!image.zone || image.zone->largeur != zone.largeur || image.zone->hauteur != zone.hauteur ||
        image.zone->pixels.size() != size_t{4} * zone.largeur * zone.hauteur) {
        const auto texte = erreur_image("image de la zone incomplète");
        noter_erreur_moteur(moteur, texte);
        return Erreur(texte);
    }

    // The capture wrote a buffer nobody else held: keeping a reference is
    // the copy, and the buffer stays as it is while anyone holds it.
    if (++m_compteur == 1) *moteur.premiere_image.verrouiller_malgre_poison() = image_depuis_trame(*image.zone);
    *moteur.image_recente.verrouiller_malgre_poison() = image.zone;

    auto horloge = moteur.horloge.verrouiller_malgre_poison();
    // Only the first kept image sets the clock; the render thread waits for it before sending
    // anything.
    if (!*horloge) *horloge = moteur.horloge_video.maintenant();
    return false;
}

void RecepteurImages::perdue(const std::string& cause) { noter_erreur_moteur(*m_moteur, erreur_image(cause)); }

}  // namespace pixomare
