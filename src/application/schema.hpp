#pragma once

#include "commun/resultat.hpp"
#include "plateforme/base.hpp"

namespace pixomare {

// Tables, the five column migrations, then the search index when it lacks `texte`.
Resultat<void> poser_schema(Base& base);

}  // namespace pixomare
