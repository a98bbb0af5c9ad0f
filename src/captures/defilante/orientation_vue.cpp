/*
 * Turns views between screen orientation and the stitching's, where content always moves up, using
 * a row flip and a transpose. For each direction, desorienter_image undoes orienter_image, so the
 * stitched image is built in one orientation and turned back once.
 */
#include "captures/defilante/orientation_vue.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace pixomare {

ImageRgba retourner_vertical(const ImageRgba& image) {
    ImageRgba r{image.largeur, image.hauteur, std::vector<uint8_t>(image.pixels.size())};
    const uint64_t ligne = 4ull * image.largeur;
    for (uint64_t y = 0; y < image.hauteur; ++y)
        std::memcpy(&r.pixels[ligne * (image.hauteur - 1 - y)], &image.pixels[ligne * y], ligne);
    return r;
}

void retourner_vertical_sur_place(ImageRgba& image) {
    const uint64_t ligne = 4ull * image.largeur;
    // There are no rows to swap with fewer than two rows or an empty row.
    if (image.hauteur < 2 || ligne == 0) return;
    for (uint64_t haut = 0, bas = image.hauteur - 1; haut < bas; ++haut, --bas)
        std::swap_ranges(image.pixels.begin() + static_cast<std::ptrdiff_t>(ligne * haut),
                         image.pixels.begin() + static_cast<std::ptrdiff_t>(ligne * (haut + 1)),
                         image.pixels.begin() + static_cast<std::ptrdiff_t>(ligne * bas));
}

ImageRgba transposer(const ImageRgba& image) {
    const uint32_t w = image.largeur, h = image.hauteur;
    ImageRgba r{h, w, std::vector<uint8_t>(image.pixels.size())};
    // Tiles keep both the rows read and the rows written in cache.
    constexpr uint32_t TUILE = 32;
    // Pixels move as 4-byte words copied with memcpy, so the byte buffers are never read or
    // written through a uint32_t.
    const auto* src = reinterpret_cast<const uint32_t*>(image.pixels.data());
    auto* dst = reinterpret_cast<uint32_t*>(r.pixels.data());
    for (uint32_t y0 = 0; y0 < h; y0 += TUILE)
        for (uint32_t x0 = 0; x0 < w; x0 += TUILE) {
            const uint32_t y1 = std::min(h, y0 + TUILE), x1 = std::min(w, x0 + TUILE);
            for (uint32_t y = y0; y < y1; ++y)
                for (uint32_t x = x0; x < x1; ++x) {
                    uint32_t p;
                    std::memcpy(&p, src + uint64_t{y} * w + x, 4);
                    // Input (x, y) lands at output row x, column y, output rows being h pixels
                    // long.
                    std::memcpy(dst + uint64_t{x} * h + y, &p, 4);
                }
        }
    return r;
}

ImageRgba orienter_image(const ImageRgba& image, SensDefilement sens) {
    switch (sens) {
        case 1:
            return retourner_vertical(image);
        case 2:
            return transposer(image);
        // Content moving right: the transpose makes it move down, and the flip then makes it move
        // up.
        case 3: {
            ImageRgba t = transposer(image);
            retourner_vertical_sur_place(t);
            return t;
        }
        default:
            return image;
    }
}

ImageRgba desorienter_image(ImageRgba image, SensDefilement sens) {
    switch (sens) {
        case 1:
            retourner_vertical_sur_place(image);
            return image;
        case 2:
            return transposer(image);
        // This inverts case 3 of orienter_image: the flip is undone first, then the transpose,
        // which is its own inverse.
        case 3:
            retourner_vertical_sur_place(image);
            return transposer(image);
        default:
            return image;
    }
}

}  // namespace pixomare
