#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commun/json_strict.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

// Reading a stored record (settings, scene) member by member. Every error
// names the place of the fault, as "cible.zone[2] : …".

// One JSON object of the record.
class LecteurObjet {
public:
    static Resultat<LecteurObjet> ouvrir(const Json& valeur, std::string chemin);

    // The member, or nullptr when absent; a member that stood twice in the
    // text is refused.
    Resultat<const Json*> membre(std::string_view nom) const;
    // The same, an absent member refused.
    Resultat<const Json*> requis(std::string_view nom) const;

    // The place of a member, for its own errors.
    std::string chemin(std::string_view nom) const;

private:
    LecteurObjet(const Json& objet, std::string chemin) : m_objet(&objet), m_chemin(std::move(chemin)) {}
    const Json* m_objet;
    std::string m_chemin;
};

Resultat<bool> lire_booleen(const Json& v, const std::string& chemin);
Resultat<std::string> lire_texte(const Json& v, const std::string& chemin);
Resultat<std::optional<std::string>> lire_texte_ou_nul(const Json& v, const std::string& chemin);
// Any number, integer or not.
Resultat<double> lire_nombre(const Json& v, const std::string& chemin);
// Integers written without fraction or exponent, inside the type's range.
Resultat<uint32_t> lire_u32(const Json& v, const std::string& chemin);
Resultat<int32_t> lire_i32(const Json& v, const std::string& chemin);

// An array of exactly N elements, each read by `lire(element, chemin)`.
template <size_t N, class F>
auto lire_tableau(const Json& v, const std::string& chemin, F lire)
    -> Resultat<std::array<typename decltype(lire(v, chemin))::value_type, N>> {
    if (!v.is_array() || v.size() != N)
        return Erreur(chemin + " : un tableau de " + std::to_string(N) + " éléments attendu");
    std::array<typename decltype(lire(v, chemin))::value_type, N> r{};
    for (size_t i = 0; i < N; ++i) r[i] = PIX_ESSAYER(lire(v[i], chemin + "[" + std::to_string(i) + "]"));
    return r;
}

}  // namespace pixomare
