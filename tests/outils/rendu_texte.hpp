#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commun/image.hpp"

namespace pixomare::test {

// Dark text (lines separated by "\n") on a white opaque background, drawn
// with DejaVu Sans at `taille_px` pixels; the image is the text's extent
// plus `marge` pixels on each side.
ImageRgba image_de_texte(std::string_view texte, double taille_px, uint32_t marge);

// The same text placed at (x, y) on a white image of a given size.
ImageRgba ecran_de_texte(std::string_view texte, double taille_px, uint32_t largeur, uint32_t hauteur, uint32_t x = 0,
                         uint32_t y = 0);

// A word on a filled rectangle, as a button or a title bar shows it.
struct Etiquette {
    std::string texte;
    uint32_t x = 0, y = 0, largeur = 0, hauteur = 0;
    std::array<uint8_t, 3> fond{};
    std::array<uint8_t, 3> encre{};
};

// A screen of a given background with labels drawn in DejaVu Sans at
// `taille_px` pixels, each text centred vertically 12 pixels into its box.
ImageRgba ecran_d_etiquettes(uint32_t largeur, uint32_t hauteur, std::array<uint8_t, 3> fond,
                             const std::vector<Etiquette>& etiquettes, double taille_px);

// Light text on a dark panel and on coloured buttons, dark text on a light
// page, with the words drawn in each.
struct EcranDeBoutons {
    ImageRgba image;
    std::vector<std::string> mots;
};
EcranDeBoutons ecran_de_boutons();

}  // namespace pixomare::test
