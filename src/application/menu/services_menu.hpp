#pragma once

#include <cstdint>
#include <string>

#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// What the menu handler starts in the other parts of the program. Each
// returns at once and reports its own failures.
bool derniere_zone_presente(Application& app);
void menu_lancer_capture(Application& app, int mode, uint64_t fenetre);
void menu_ecran_entier(Application& app);
void menu_derniere_zone(Application& app);
void menu_differer(Application& app, uint32_t secondes);
void menu_annuler_differe(Application& app);
void menu_installer_maj(Application& app);
void menu_filmer_scene(Application& app, int64_t scene, uint64_t fenetre);
// "epingle-{action}@{label}": the part before "@" is the action, the rest
// the label of the pin whose menu it was.
void menu_epingle(Application& app, const std::string& action, const std::string& label);
void menu_montrer_capture(Application& app, int64_t id);
// The window to record for "Filmer" choices: the one the pill noted less than
// 30 s ago, else the one in front now. Taking the note clears it.
uint64_t fenetre_cible_menu(Application& app);

}  // namespace pixomare
