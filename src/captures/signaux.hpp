#pragma once

#include <string_view>

namespace pixomare {

class Application;

// "capture : {e}" on the error stream and `captures://erreur` to every window.
void signaler_erreur_capture(Application& app, std::string_view texte);
// `captures://info` to every window.
void emettre_info_captures(Application& app, std::string_view texte);
// `captures://changee` to every window.
void annoncer_captures_changees(Application& app);

}  // namespace pixomare
