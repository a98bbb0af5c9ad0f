#include "captures/signaux.hpp"

#include <cstdio>
#include <string>

#include "contexte/application.hpp"

namespace pixomare {

void signaler_erreur_capture(Application& app, std::string_view texte) {
    // The `%.*s` format prints exactly the view's size, since a string_view need not end in a null
    // character.
    std::fprintf(stderr, "capture : %.*s\n", static_cast<int>(texte.size()), texte.data());
    app.evenements().emettre("captures://erreur", JsonOrdonne(std::string(texte)));
}

void emettre_info_captures(Application& app, std::string_view texte) {
    app.evenements().emettre("captures://info", JsonOrdonne(std::string(texte)));
}

void annoncer_captures_changees(Application& app) {
    app.evenements().emettre("captures://changee", JsonOrdonne(nullptr));
}

}  // namespace pixomare
