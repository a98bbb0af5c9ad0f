#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "commun/json_strict.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

using Octets = std::vector<uint8_t>;
// An answer written straight as the page's reply text, {"ok":value}: a long
// list reaches the page without being copied again. The writer appends the
// value to texte, then calls fermer().
struct JsonEcrit {
    static constexpr std::string_view DEBUT = "{\"ok\":";
    JsonEcrit() : texte(DEBUT) {}
    explicit JsonEcrit(std::string_view valeur) : texte(DEBUT) {
        texte.append(valeur);
        fermer();
    }
    void fermer() { texte.push_back('}'); }
    std::string_view valeur() const {
        return std::string_view(texte).substr(DEBUT.size(), texte.size() - DEBUT.size() - 1);
    }
    // The whole reply.
    std::string texte;
};
// A command's answer: JSON, or raw bytes for the two that say so.
using Reponse = std::variant<JsonOrdonne, Octets, JsonEcrit>;

// One page call as the host delivers it.
struct AppelCommande {
    std::string nom;
    Json arguments;
    // Label of the calling window.
    std::string label;
    // Called exactly once, from any thread.
    std::function<void(Resultat<Reponse>)> repondre;
    // The call's rank in the order the pages sent them (from 1); 0 when it
    // did not come through the dispatcher.
    uint64_t ordre = 0;
};

}  // namespace pixomare
