/*
 * Reads a parsed JSON record member by member, checking each value's form and returning an error
 * that begins with the dotted path of the value. LecteurObjet wraps one object once ouvrir has
 * checked that it is an object. membre and requis look up a key after refusing one written twice,
 * and chemin builds the path passed to the free readers. The object is held by pointer, so the
 * Json value must outlive its reader.
 */
#include "video/lecture_enregistrement.hpp"

#include <limits>

#include "commun/json_enregistrement.hpp"

namespace pixomare {

Resultat<LecteurObjet> LecteurObjet::ouvrir(const Json& valeur, std::string chemin) {
    // An empty path names the whole text, giving "le texte : un objet attendu".
    if (!valeur.is_object()) return Erreur((chemin.empty() ? std::string("le texte") : chemin) + " : un objet attendu");
    return LecteurObjet(valeur, std::move(chemin));
}

std::string LecteurObjet::chemin(std::string_view nom) const {
    // Top-level members carry their bare name and nested ones join with a dot, so the path "mise"
    // and the name "volumeMicro" give "mise.volumeMicro".
    return m_chemin.empty() ? std::string(nom) : m_chemin + "." + std::string(nom);
}

Resultat<const Json*> LecteurObjet::membre(std::string_view nom) const {
    // The duplicate check runs before the lookup, so its refusal wins whether or not the member is
    // found.
    if (cle_en_double(*m_objet, nom)) return Erreur(chemin(nom) + " : membre écrit deux fois");
    const auto it = m_objet->find(nom);
    // Absence is a success carrying nullptr, which leaves the caller to apply its default.
    return it == m_objet->end() ? nullptr : &*it;
}

Resultat<const Json*> LecteurObjet::requis(std::string_view nom) const {
    const Json* v = PIX_ESSAYER(membre(nom));
    if (!v) return Erreur(chemin(nom) + " : membre absent");
    return v;
}

Resultat<bool> lire_booleen(const Json& v, const std::string& chemin) {
    if (!v.is_boolean()) return Erreur(chemin + " : true ou false attendu");
    return v.get<bool>();
}

Resultat<std::string> lire_texte(const Json& v, const std::string& chemin) {
    if (!v.is_string()) return Erreur(chemin + " : un texte attendu");
    return v.get<std::string>();
}

Resultat<std::optional<std::string>> lire_texte_ou_nul(const Json& v, const std::string& chemin) {
    if (v.is_null()) return std::optional<std::string>();
    if (!v.is_string()) return Erreur(chemin + " : un texte ou null attendu");
    return std::optional<std::string>(v.get<std::string>());
}

Resultat<double> lire_nombre(const Json& v, const std::string& chemin) {
    if (!v.is_number()) return Erreur(chemin + " : un nombre attendu");
    return v.get<double>();
}

namespace {

// Accepts only JSON integers: a number stored as a float, such as 3.0, and any non-number fall to
// the final refusal.
template <class I>
Resultat<I> lire_entier(const Json& v, const std::string& chemin) {
    const auto hors = [&] {
        // The message spells out the type's bounds, for example "de 0 à 4294967295" for uint32_t.
        return Erreur(chemin + " : un entier de " + std::to_string(std::numeric_limits<I>::min()) + " à " +
                      std::to_string(std::numeric_limits<I>::max()) + " attendu");
    };
    // Unsigned and signed storage are checked separately. cmp_greater compares without sign
    // conversion, so 4294967296 is refused for uint32_t.
    if (v.is_number_unsigned()) {
        const auto n = v.get<uint64_t>();
        if (std::cmp_greater(n, std::numeric_limits<I>::max())) return hors();
        return static_cast<I>(n);
    }
    if (v.is_number_integer()) {
        const auto n = v.get<int64_t>();
        // in_range covers both bounds, so -1 is refused for uint32_t and -2147483649 for int32_t.
        if (!std::in_range<I>(n)) return hors();
        return static_cast<I>(n);
    }
    return hors();
}

}  // namespace

Resultat<uint32_t> lire_u32(const Json& v, const std::string& chemin) { return lire_entier<uint32_t>(v, chemin); }
Resultat<int32_t> lire_i32(const Json& v, const std::string& chemin) { return lire_entier<int32_t>(v, chemin); }

}  // namespace pixomare
