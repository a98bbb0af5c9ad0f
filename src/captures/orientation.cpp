/*
 * Turns and crops RGBA images stored at four bytes per pixel, row by row. orienter_image builds a
 * fresh buffer and fills each output pixel by mapping it back to its source pixel.
 * appliquer_recadrage copies whole rows of the clamped rectangle. Both functions hand back the
 * input image untouched when there is nothing to do, and both report a failed allocation as an
 * error instead of letting it throw.
 */
#include "captures/orientation.hpp"

#include <algorithm>
#include <cstring>
#include <new>

namespace pixomare {

std::pair<uint32_t, uint32_t> taille_orientee(uint32_t largeur, uint32_t hauteur, uint8_t orientation) {
    // Orientations 1, 3, 5 and 7 contain an odd number of quarter turns, so they swap the sides: a
    // 640×480 image turned once becomes 480×640.
    if (orientation & 1) return {hauteur, largeur};
    return {largeur, hauteur};
}

Resultat<ImageRgba> orienter_image(ImageRgba image, uint8_t orientation) {
    // Only the low three bits count, so orientation 9 acts as 1.
    orientation &= 7;
    if (orientation == 0) return image;
    const uint64_t w = image.largeur, h = image.hauteur;
    if (image.pixels.size() != image.octets()) return Erreur("image incohérente");
    const bool miroir = orientation & 4;
    const int quarts = orientation & 3;
    ImageRgba sortie;
    std::tie(sortie.largeur, sortie.hauteur) = taille_orientee(image.largeur, image.hauteur, orientation);
    try {
        sortie.pixels.resize(image.pixels.size());
    } catch (const std::bad_alloc&) {
        return Erreur("mémoire insuffisante");
    }
    const uint64_t W = sortie.largeur, H = sortie.hauteur;
    const uint8_t* src = image.pixels.data();
    uint8_t* dst = sortie.pixels.data();
    for (uint64_t Y = 0; Y < H; ++Y) {
        for (uint64_t X = 0; X < W; ++X) {
            // (x, y): the pixel of the mirrored image that lands on (X, Y).
            uint64_t x, y;
            switch (quarts) {
                case 0:
                    x = X, y = Y;
                    break;
                case 1:
                    // One clockwise turn sends output column X to source row h-1-X and output row
                    // Y to source column Y. With w=4 and h=2, output (0,0) reads source (0,1), the
                    // bottom-left pixel.
                    x = Y, y = h - 1 - X;
                    break;
                case 2:
                    x = w - 1 - X, y = h - 1 - Y;
                    break;
                default:
                    x = w - 1 - Y, y = X;
                    break;
            }
            // The mirror is applied to the source column after the turn's mapping, which amounts
            // to mirroring before turning.
            if (miroir) x = w - 1 - x;
            std::memcpy(dst + 4 * (Y * W + X), src + 4 * (y * w + x), 4);
        }
    }
    return sortie;
}

Resultat<ImageRgba> appliquer_recadrage(ImageRgba image, const std::optional<Recadrage>& recadrage) {
    if (!recadrage) return image;
    // Only differs from the crop asked for when the source file's size is
    // not the row's.
    const uint32_t x = std::min(recadrage->x, image.largeur), y = std::min(recadrage->y, image.hauteur);
    const uint32_t l = std::min(recadrage->largeur, image.largeur - x),
                   h = std::min(recadrage->hauteur, image.hauteur - y);
    if (x == 0 && y == 0 && l == image.largeur && h == image.hauteur) return image;
    ImageRgba sortie;
    sortie.largeur = l;
    sortie.hauteur = h;
    try {
        sortie.pixels.resize(sortie.octets());
    } catch (const std::bad_alloc&) {
        return Erreur("mémoire insuffisante");
    }
    for (uint64_t ligne = 0; ligne < h; ++ligne)
        std::memcpy(sortie.pixels.data() + 4ull * l * ligne,
                    image.pixels.data() + 4ull * ((y + ligne) * uint64_t{image.largeur} + x), 4ull * l);
    return sortie;
}

}  // namespace pixomare
