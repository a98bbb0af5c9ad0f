/*
 * Turns the annotated image text from a page into RGBA pixels: it trims, decodes base64, then
 * decodes the PNG under a byte cap, and rejects any image whose size differs from the expected
 * one.
 */
#include "captures/image_annotee.hpp"

#include <string>

#include "commun/base64.hpp"
#include "commun/texte.hpp"
#include "plateforme/png.hpp"

namespace pixomare {

Resultat<ImageRgba> decoder_png_base64(std::string_view texte, uint32_t largeur, uint32_t hauteur) {
    const auto illisible = [](const std::string& e) { return Erreur("Image annotée illisible : " + e); };
    const std::string net = rogner(texte);
    auto octets = decoder_base64(net);
    if (!octets) return illisible(octets.error());
    auto image = decoder_png(*octets, IMAGE_ANNOTEE_MAX_OCTETS);
    if (!image) return illisible(image.error());
    // Both sizes go into the message, e.g. "mesure 800 x 600, l'image attendue 1600 x 1200".
    if (image->largeur != largeur || image->hauteur != hauteur)
        return Erreur("L'image annotée mesure " + std::to_string(image->largeur) + " x " +
                      std::to_string(image->hauteur) + ", l'image attendue " + std::to_string(largeur) + " x " +
                      std::to_string(hauteur) + " : capture refusée.");
    return image;
}

}  // namespace pixomare
