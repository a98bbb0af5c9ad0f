/*
 * Converts an X server image, described by `ImageServeur`, into 8-bit RGBA with alpha 255. After
 * validating the depth, masks and row length, it takes a byte-copy fast path for the common
 * little-endian 0xff0000/0xff00/0xff layout. Any other layout goes through a general path: each
 * pixel is assembled from its bytes in the stated byte order, split by channel mask, and rescaled
 * to 0..255.
 */
#include "plateforme/x11/pixels_x11.hpp"

#include <bit>
#include <string>

namespace pixomare {
namespace {

struct Canal {
    uint32_t masque;
    int decalage;
    uint32_t maximum;  // the channel's largest raw value
};

// Example: the RGB565 red mask 0xf800 gives a shift of 11 and a maximum of 31.
Canal canal(uint32_t masque) {
    const int decalage = std::countr_zero(masque);
    return {masque, decalage, masque >> decalage};
}

uint8_t mettre_a_8_bits(uint32_t brut, uint32_t maximum) {
    if (maximum == 255) return static_cast<uint8_t>(brut);
    // Rounds to nearest, and the 64-bit product cannot overflow. Example: raw 16 of a maximum of
    // 31 gives (4080+15)/31 = 132.
    return static_cast<uint8_t>((uint64_t{brut} * 255 + maximum / 2) / maximum);
}

// Bytes 0x12 then 0x34 give 0x1234 when the most significant byte comes first, and 0x3412
// otherwise.
uint32_t lire_pixel(const uint8_t* p, int octets, bool poids_fort) {
    uint32_t v = 0;
    for (int i = 0; i < octets; ++i) {
        const uint32_t o = p[i];
        v |= poids_fort ? o << (8 * (octets - 1 - i)) : o << (8 * i);
    }
    return v;
}

}  // namespace

Resultat<ImageRgba> convertir_en_rgba(const ImageServeur& s) {
    const int bpp = s.bits_par_pixel;
    if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return Erreur("format de pixels X non pris en charge (" + std::to_string(bpp) + " bits)");
    if (s.masque_rouge == 0 || s.masque_vert == 0 || s.masque_bleu == 0)
        return Erreur("visuel X sans masques de couleur");
    const int octets = bpp / 8;
    // The multiplication is done in 64 bits so a huge width cannot wrap and slip past the check.
    if (uint64_t{s.largeur} * octets > s.octets_par_ligne) return Erreur("lignes d'image X trop courtes");
    // A zero height tolerates null data, since no row is then read.
    if (s.hauteur > 0 && s.donnees == nullptr) return Erreur("image X vide");

    ImageRgba image;
    image.largeur = s.largeur;
    image.hauteur = s.hauteur;
    image.pixels.resize(image.octets());
    uint8_t* sortie = image.pixels.data();

    // The usual 24-bit TrueColor visual: bytes B, G, R, X in memory.
    if (bpp == 32 && !s.poids_fort_d_abord && s.masque_rouge == 0xff0000 && s.masque_vert == 0xff00 &&
        s.masque_bleu == 0xff) {
        for (uint32_t y = 0; y < s.hauteur; ++y) {
            // Rows advance by `octets_par_ligne`, which may exceed the pixel bytes because of
            // padding.
            const uint8_t* ligne = s.donnees + y * s.octets_par_ligne;
            for (uint32_t x = 0; x < s.largeur; ++x, sortie += 4) {
                // In memory this layout is B, G, R, X, so byte 2 holds red.
                sortie[0] = ligne[4 * x + 2];
                sortie[1] = ligne[4 * x + 1];
                sortie[2] = ligne[4 * x];
                sortie[3] = 255;
            }
        }
        return image;
    }

    const Canal r = canal(s.masque_rouge), v = canal(s.masque_vert), b = canal(s.masque_bleu);
    for (uint32_t y = 0; y < s.hauteur; ++y) {
        const uint8_t* ligne = s.donnees + y * s.octets_par_ligne;
        for (uint32_t x = 0; x < s.largeur; ++x, sortie += 4) {
            // The pixel offset is computed in `size_t` so x * bytes cannot overflow 32 bits.
            const uint32_t p = lire_pixel(ligne + size_t{x} * octets, octets, s.poids_fort_d_abord);
            sortie[0] = mettre_a_8_bits((p & r.masque) >> r.decalage, r.maximum);
            sortie[1] = mettre_a_8_bits((p & v.masque) >> v.decalage, v.maximum);
            sortie[2] = mettre_a_8_bits((p & b.masque) >> b.decalage, b.maximum);
            sortie[3] = 255;
        }
    }
    return image;
}

}  // namespace pixomare
