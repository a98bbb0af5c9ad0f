#include "commun/json_enregistrement.hpp"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pixomare {
namespace {

constexpr size_t PROFONDEUR_MAX = 64;

// No text read as JSON holds this byte (it is not UTF-8), so the marks never
// meet a real key.
constexpr char MARQUE = '\xff';

std::string marque(std::string_view cle) { return std::string(1, MARQUE).append(cle); }

}  // namespace

Resultat<Json> lire_json_enregistrement(std::string_view texte) {
    // One entry per open object or array, indexed by the parser's depth.
    // The parser reports no end for a value it discards (the second value
    // of a key), so every event first cuts the stack back to its depth.
    struct Objet {
        std::set<std::string> cles;
        std::set<std::string> doubles;
    };
    std::vector<std::optional<Objet>> ouverts;
    bool trop_profond = false;
    auto rappel = [&](int profondeur, Json::parse_event_t evenement, Json& valeur) -> bool {
        const auto d = static_cast<size_t>(profondeur);
        switch (evenement) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                // `d` containers are already open around this one.
                if (d >= PROFONDEUR_MAX) trop_profond = true;
                ouverts.resize(d);
                ouverts.push_back(evenement == Json::parse_event_t::object_start ? std::optional<Objet>(Objet{})
                                                                                 : std::nullopt);
                return true;
            case Json::parse_event_t::key: {
                ouverts.resize(d);
                if (ouverts.empty() || !ouverts.back()) return true;
                auto cle = valeur.get<std::string>();
                if (ouverts.back()->cles.insert(cle).second) return true;
                ouverts.back()->doubles.insert(std::move(cle));
                return false;  // keeps the first value
            }
            case Json::parse_event_t::object_end:
                ouverts.resize(d + 1);
                if (ouverts.back())
                    for (const auto& cle : ouverts.back()->doubles) valeur[marque(cle)] = true;
                ouverts.pop_back();
                return true;
            case Json::parse_event_t::array_end:
                ouverts.resize(d);
                return true;
            default:
                return true;
        }
    };
    Json resultat;
    try {
        resultat = Json::parse(texte.begin(), texte.end(), rappel, true);
    } catch (const Json::parse_error& e) {
        return Erreur("texte JSON invalide à l'octet " + std::to_string(e.byte));
    }
    if (trop_profond) return Erreur("texte JSON imbriqué sur plus de " + std::to_string(PROFONDEUR_MAX) + " niveaux");
    return resultat;
}

bool cle_en_double(const Json& objet, std::string_view cle) { return objet.is_object() && objet.contains(marque(cle)); }

bool est_marque_double(std::string_view cle) { return !cle.empty() && cle.front() == MARQUE; }

}  // namespace pixomare
