#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "commun/resultat.hpp"
#include "commun/verrou.hpp"
#include "plateforme/base.hpp"
#include "plateforme/menus.hpp"
#include "video/scene.hpp"

namespace pixomare {

class Application;

struct ListeScenes {
    // (id, name) of the readable scenes, by name.
    std::vector<std::pair<int64_t, std::string>> lisibles;
    std::vector<std::pair<int64_t, std::string>> illisibles;
};

// Lists the saved scenes under the database lock.
Resultat<ListeScenes> lire_scenes(Application& app);

// One scene read back from its row; its record passed the checks.
struct SceneLue {
    int64_t id = 0;
    std::string nom;
    std::string maj;
    Donnees donnees;
};

// Reads one row, for a caller that holds the database lock.
Resultat<SceneLue> lire_scene(Base& base, int64_t id);

// The same under its own hold of the database lock. Blocking.
Resultat<SceneLue> tache_lire_scene(Verrou<Base>& base, int64_t id);

// The "Filmer" submenu's items for the saved scenes (id, name).
std::vector<ElementMenu> construire_menu_filmer(const std::vector<std::pair<int64_t, std::string>>& scenes);

}  // namespace pixomare
