#pragma once

#include "commun/resultat.hpp"
#include "commun/verrou.hpp"
#include "plateforme/base.hpp"
#include "video/reglages.hpp"

namespace pixomare {

inline constexpr const char* CLE_REGLAGES_VIDEO = "video_reglages";

// The stored settings, for a caller that holds the database lock. Never
// fails: a failed read, a missing or empty value, text that is not one JSON
// object, and any faulty field give the defaults of every field.
Reglages analyser_reglages_video(Base& base);

// The same under its own hold of the database lock; a poisoned lock gives
// the defaults.
Reglages lire_reglages_video(Verrou<Base>& base);

// Stores a scene's settings as the recording settings, keeping the stored
// `curseur`, under one hold of the database lock; answers the settings now
// stored. Blocking.
Resultat<Reglages> enregistrer_reglages_video(Verrou<Base>& base, const Mise& mise);

// Stores settings sent by a page, keeping the stored `cameraPlace` (only the
// camera bubble's drag changes it), under one hold of the database lock;
// answers the settings now stored. Blocking.
Resultat<Reglages> enregistrer_reglages_video_bloquant(Verrou<Base>& base, Reglages reglages);

}  // namespace pixomare
