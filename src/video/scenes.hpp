#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "commun/resultat.hpp"

namespace pixomare {

class Application;

struct ListeScenes {
    // (id, name) of the readable scenes, by name.
    std::vector<std::pair<int64_t, std::string>> lisibles;
    std::vector<std::pair<int64_t, std::string>> illisibles;
};

// Lists the saved scenes under the database lock.
Resultat<ListeScenes> lire_scenes(Application& app);

}  // namespace pixomare
