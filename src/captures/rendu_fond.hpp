#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "captures/capture.hpp"
#include "commun/image.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

// Red, green, blue of a "#rrggbb" text; a pair that is not hexadecimal gives 0.
std::array<float, 3> lire_couleur_hex(std::string_view texte);

// The image set on its background frame: a diagonal two-colour gradient,
// a margin, rounded corners and an optional shadow. Without a background
// the image comes back unchanged. Fails (never aborts) when the canvas
// cannot be had.
Resultat<ImageRgba> rendre_fond(ImageRgba image, const std::optional<Fond>& fond);

// Three box passes approximating a Gaussian blur of that deviation, in place
// over a one-byte-per-pixel plane; samples beyond an edge repeat it.
Resultat<void> flouter_masque(std::vector<uint8_t>& plan, uint32_t largeur, uint32_t hauteur, double sigma);

}  // namespace pixomare
