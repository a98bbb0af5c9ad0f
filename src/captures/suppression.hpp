#pragma once

#include <cstdint>

#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// Moves the capture's files that exist (source or video, rendered image,
// thumbnail, a video's GIF and mouse log) into the `corbeille` folder of
// the folder that holds them, then deletes its full-text row and its row in
// one transaction. On failure both rows stay. Blocking.
Resultat<void> supprimer_capture(Application& app, int64_t id);

}  // namespace pixomare
