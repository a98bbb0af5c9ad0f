#pragma once

#include <string_view>

#include "commun/resultat.hpp"
#include "plateforme/environnement.hpp"

namespace pixomare {

class Application;

// "1" on, "0" off; empty (never chosen) means on.
inline constexpr std::string_view CLE_DEMARRAGE_WINDOWS = "demarrage_windows";

// Writes (actif) or removes the session's start-up entry `nom` for the
// running program. Never touches the settings.
Resultat<void> regler_lancement_windows(const Environnement& env, std::string_view nom, bool actif);

// The start-up task: in a normal instance, records "1" on the first start
// and rewrites the entry while the setting is on. Failures are lines on the
// error stream.
void appliquer_demarrage_windows(Application& app);

// Bodies of `demarrage_lire` and `demarrage_regler`.
Resultat<bool> lire_demarrage(Application& app);
Resultat<bool> regler_demarrage(Application& app, bool actif);

}  // namespace pixomare
