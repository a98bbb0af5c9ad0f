#include "video/nom_scene.hpp"

#include "commun/temps.hpp"
#include "commun/texte.hpp"

namespace pixomare {

Resultat<std::string> verifier_nom_scene(std::string_view nom) {
    auto rogne = rogner(nom);
    if (rogne.empty()) return Erreur("Donnez un nom à la scène.");
    // Code points: every byte but the continuation bytes starts one.
    size_t n = 0;
    for (const unsigned char c : rogne) n += (c & 0xC0) != 0x80;
    if (n > 40) return Erreur("40 caractères au plus pour le nom d'une scène.");
    return rogne;
}

std::string horodatage_maj() { return formater_local(Horloge::now(), "%Y-%m-%dT%H:%M:%S"); }

}  // namespace pixomare
