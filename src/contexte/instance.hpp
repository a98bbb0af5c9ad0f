#pragma once

#include "commun/resultat.hpp"
#include "plateforme/environnement.hpp"

namespace pixomare {

inline constexpr const char* VARIABLE_INSTANCE = "PIXOMARE_INSTANCE";

// true for a development instance; the error is the refusal text.
Resultat<bool> lire_instance(const Environnement& env);

// Demo mode: a development instance whose PIXOMARE_DEMO is exactly "1".
// Read anew at every call.
bool exclure_des_captures(const Environnement& env);

// What a development instance sets in its own environment before any page
// engine starts.
void preparer_environnement_dev(Environnement& env);

}  // namespace pixomare
