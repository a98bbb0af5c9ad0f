#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commun/resultat.hpp"
#include "plateforme/base.hpp"

namespace pixomare {

class Application;

// The stored text of a capture, none while it is not read yet. The caller
// holds the database lock. "Capture {id} introuvable : {e}"
Resultat<std::optional<std::string>> lire_texte_capture(Base& base, int64_t id);

// Puts the capture's whole stored text on the clipboard. Blocking.
Resultat<void> copier_texte_capture(Application& app, int64_t id);

}  // namespace pixomare
