#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pixomare {

using Entetes = std::vector<std::pair<std::string, std::string>>;

// Finishes a custom-scheme request with a status, headers and a body
// stream (none: an empty body). Main thread.
void terminer_requete(WebKitURISchemeRequest* requete, int statut, GInputStream* corps, gint64 longueur,
                      const Entetes& entetes);

}  // namespace pixomare
