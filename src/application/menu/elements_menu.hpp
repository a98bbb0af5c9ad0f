#pragma once

#include <string>
#include <string_view>

namespace pixomare {

class Application;

inline constexpr std::string_view ELEMENT_MENU_DERNIERE = "derniere";
inline constexpr std::string_view ELEMENT_MENU_DIFFERE_ANNULER = "differe-annuler";

// From any thread: the change is posted to the main thread in call order
// and never waited for, so a caller may hold no lock the menu needs. A
// missing menu, item or icon means nothing is done.
void activer_element_menu(Application& app, std::string_view id, bool actif);
void changer_infobulle_icone(Application& app, std::string texte);

// The icon's tooltip at rest: the product name and its version.
std::string infobulle_icone(const Application& app);

}  // namespace pixomare
