#include "commun/json_strict.hpp"

#include <set>
#include <string>
#include <vector>

namespace pixomare {

Resultat<Json> lire_json_strict(std::string_view texte) {
    std::vector<std::set<std::string>> cles;
    bool doublon = false;
    auto rappel = [&](int, Json::parse_event_t evenement, Json& valeur) -> bool {
        switch (evenement) {
            case Json::parse_event_t::object_start:
                cles.emplace_back();
                break;
            case Json::parse_event_t::object_end:
                if (!cles.empty()) cles.pop_back();
                break;
            case Json::parse_event_t::key:
                if (!cles.empty() && !cles.back().insert(valeur.get<std::string>()).second) doublon = true;
                break;
            default:
                break;
        }
        return true;
    };
    Json resultat = Json::parse(texte.begin(), texte.end(), rappel, false);
    if (doublon) return Erreur("JSON invalide : clé en double");
    if (resultat.is_discarded()) return Erreur("JSON invalide");
    return resultat;
}

std::string ecrire_json_canonique(const Json& valeur) {
    // nlohmann::json keeps object members in a std::map: dump() is sorted.
    return valeur.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string ecrire_json(const JsonOrdonne& valeur) { return valeur.dump(-1, ' ', false, JsonOrdonne::error_handler_t::replace); }

}  // namespace pixomare
