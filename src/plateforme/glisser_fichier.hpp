#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "commun/resultat.hpp"

namespace pixomare {

// The desktop's file drag source: one file carried out of a page window
// into another application, which copies it (the file itself never moves).
class GlisserFichier {
public:
    // Whether the drag ended in a drop; the error is the cause of a drag
    // that could not start or whose end could not be known.
    using Fin = std::function<void(Resultat<bool>)>;

    virtual ~GlisserFichier() = default;
    // Main thread only, with the left button held. Starts the drag from
    // the window of that label and returns at once; `fin` runs exactly once,
    // on the main thread, when the button is released (a drop) or the drag
    // is cancelled (Escape, nowhere to drop), or before this returns when
    // the drag cannot start. `apercu` is an encoded picture drawn under the
    // pointer at its own size; one that does not decode leaves the drag
    // without a picture.
    virtual void glisser(std::string_view label, const std::filesystem::path& fichier, std::vector<uint8_t> apercu,
                         Fin fin) = 0;
};

}  // namespace pixomare
