#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pixomare {

class Application;

// What a menu item id asks for.
struct ActionMenu {
    enum class Genre {
        rien,
        zone,
        texte,
        video,
        ecran,
        derniere,
        galerie,
        reglages,
        quitter,
        maj,
        differe_annuler,
        differe,
        scene,
        epingle,
        montrer_capture
    };
    Genre genre = Genre::rien;
    uint32_t secondes = 0;
    int64_t id = 0;
    std::string numero, action;
};

ActionMenu lire_id_menu(std::string_view id);

// The one handler of every menu choice of the process. Main thread; never
// blocks: each action starts a task or posts a request.
void traiter_menu(Application& app, std::string_view id);

}  // namespace pixomare
