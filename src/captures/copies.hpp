#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commun/resultat.hpp"

namespace pixomare {

class Application;
struct Capture;

// What is copied or shown of a capture: a video's file, else the capture as
// the user sees it (never the untouched source).
const std::string& fichier_montre(const Capture& c);

// An image capture as its rendered image, a video as its file. Blocking.
Resultat<void> copier_capture_image(Application& app, int64_t id);

// The captures' files, in the given order, both as the text of their quoted
// paths (one a line, CR LF between lines) and as a file list of those that
// open. Reads every record before touching the clipboard. Blocking.
Resultat<void> copier_captures_fichiers(Application& app, const std::vector<int64_t>& ids);

}  // namespace pixomare
