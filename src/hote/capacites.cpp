/*
 * Maps a window label to what its page may ask the host to do, using fixed label lists.
 */
#include "hote/capacites.hpp"

namespace pixomare {
namespace {

// "epingle-" followed by anything, as the pin labels are numbered.
bool est_epingle(std::string_view label) {
    constexpr std::string_view PREFIXE = "epingle-";
    // The strict > means "epingle-" alone is not a pin, while "epingle-3" is.
    return label.size() > PREFIXE.size() && label.substr(0, PREFIXE.size()) == PREFIXE;
}

}  // namespace

bool peut_deplacer(std::string_view label) {
    return label == "pastille" || label == "principale" || est_epingle(label) || label == "video-barre" ||
           label == "video-camera" || label == "video-dessin";
}

bool peut_confirmer(std::string_view label) { return label == "pastille" || label == "principale"; }

bool peut_filmer(std::string_view label) { return label == "video-camera"; }

}  // namespace pixomare
