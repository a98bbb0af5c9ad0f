/*
 * Reads typed values out of one command call's JSON argument object, one key at a time. Each
 * reader finds its key through trouver and turns every failure into a French message naming the
 * key and the command. Integers go through entier, which checks the value against the target
 * type's range. The optional readers run the required ones only when the key is present and not
 * null, so a wrong value still fails.
 */
#include "contexte/commandes/arguments.hpp"

#include <limits>

namespace pixomare {
namespace {

// French phrase for the kind of value received, used in "… attendu, … reçu"; signed and unsigned
// JSON integers both read as an integer.
std::string genre(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "un booléen";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "un entier";
        case Json::value_t::number_float:
            return "un nombre à virgule";
        case Json::value_t::string:
            return "un texte";
        case Json::value_t::array:
            return "une liste";
        case Json::value_t::object:
            return "un objet";
        default:
            return "une valeur inconnue";
    }
}

template <class I>
Resultat<I> entier(const Json& v, std::string_view attendu) {
    // Unsigned storage needs only the upper bound: 5000000000 asked as uint32_t is above
    // 4294967295 and is refused.
    if (v.is_number_unsigned()) {
        const auto u = v.get<uint64_t>();
        if (u <= static_cast<uint64_t>(std::numeric_limits<I>::max())) return static_cast<I>(u);
        return Erreur("valeur hors limites pour " + std::string(attendu));
    }
    if (v.is_number_integer()) {
        const auto s = v.get<int64_t>();
        // cmp_ comparisons work across signedness, so -1 asked as uint32_t fails the lower bound
        // of 0 instead of wrapping to 4294967295.
        if (std::cmp_greater_equal(s, std::numeric_limits<I>::min()) &&
            std::cmp_less_equal(s, std::numeric_limits<I>::max()))
            return static_cast<I>(s);
        return Erreur("valeur hors limites pour " + std::string(attendu));
    }
    // Floating storage is refused even for a whole value: 3.0 gives an error naming a number with
    // a decimal point.
    return Erreur(std::string(attendu) + " attendu, " + genre(v) + " reçu");
}

}  // namespace

std::string Arguments::erreur(std::string_view cle, std::string_view description) const {
    return "Argument « " + std::string(cle) + " » de la commande " + std::string(m_commande) +
           " illisible : " + std::string(description);
}

const Json* Arguments::trouver(std::string_view cle) const {
    // When the arguments are not an object, such as a list or null, every key reads as missing.
    if (!m_objet.is_object()) return nullptr;
    auto it = m_objet.find(cle);
    return it == m_objet.end() ? nullptr : &*it;
}

// Declares v in the calling method, so each method can use it only once.
#define PIX_ARG_REQUIS(cle)       \
    const Json* v = trouver(cle); \
    if (!v) return Erreur(erreur(cle, "clé absente"));

Resultat<int64_t> Arguments::id(std::string_view cle) const {
    PIX_ARG_REQUIS(cle);
    auto r = entier<int64_t>(*v, "un entier signé de 64 bits");
    if (!r) return Erreur(erreur(cle, r.error()));
    return *r;
}

Resultat<std::vector<int64_t>> Arguments::ids(std::string_view cle) const {
    PIX_ARG_REQUIS(cle);
    // Stops at the first bad element; no partial list is returned.
    if (!v->is_array()) return Erreur(erreur(cle, "une liste attendue, " + genre(*v) + " reçu"));
    std::vector<int64_t> sortie;
    for (const auto& e : *v) {
        auto r = entier<int64_t>(e, "un entier signé de 64 bits");
        if (!r) return Erreur(erreur(cle, r.error()));
        sortie.push_back(*r);
    }
    return sortie;
}

Resultat<uint32_t> Arguments::u32(std::string_view cle) const {
    PIX_ARG_REQUIS(cle);
    auto r = entier<uint32_t>(*v, "un entier non signé de 32 bits");
    if (!r) return Erreur(erreur(cle, r.error()));
    return *r;
}

Resultat<int32_t> Arguments::i32(std::string_view cle) const {
    PIX_ARG_REQUIS(cle);
    auto r = entier<int32_t>(*v, "un entier signé de 32 bits");
    if (!r) return Erreur(erreur(cle, r.error()));
    return *r;
}

Resultat<double> Arguments::nombre(std::string_view cle) const {
    PIX_ARG_REQUIS(cle);
    // Integers pass too and are converted to double.
    if (!v->is_number()) return Erreur(erreur(cle, "un nombre attendu, " + genre(*v) + " reçu"));
    return v->get<double>();
}

Resultat<bool> Arguments::booleen(std::string_view cle) const {
    PIX_ARG_REQUIS(cle);
    if (!v->is_boolean()) return Erreur(erreur(cle, "un booléen attendu, " + genre(*v) + " reçu"));
    return v->get<bool>();
}

Resultat<std::string> Arguments::texte(std::string_view cle) const {
    PIX_ARG_REQUIS(cle);
    if (!v->is_string()) return Erreur(erreur(cle, "un texte attendu, " + genre(*v) + " reçu"));
    // A NUL would cut the text short in every C interface it reaches.
    const auto& texte = v->get_ref<const std::string&>();
    if (texte.find('\0') != std::string::npos) return Erreur(erreur(cle, "caractère nul dans le texte"));
    return texte;
}

Resultat<Json> Arguments::valeur(std::string_view cle) const {
    PIX_ARG_REQUIS(cle);
    // Returns a null value as present, unlike the optional readers.
    return *v;
}

// Missing or null returns nullopt before the required reader runs, so its missing-key message
// never appears here; a present value of the wrong kind passes on that reader's message, which
// already names the key.
#define PIX_ARG_OPTIONNEL(cle, lecture)          \
    const Json* v = trouver(cle);                \
    if (!v || v->is_null()) return std::nullopt; \
    auto r = lecture(cle);                       \
    if (!r) return Erreur(r.error());            \
    return *r;

Resultat<std::optional<int64_t>> Arguments::id_optionnel(std::string_view cle) const {
    PIX_ARG_OPTIONNEL(cle, id)} Resultat<std::optional<uint32_t>> Arguments::u32_optionnel(std::string_view cle) const {
    PIX_ARG_OPTIONNEL(cle,
                      u32)} Resultat<std::optional<bool>> Arguments::booleen_optionnel(std::string_view cle) const {
    PIX_ARG_OPTIONNEL(
        cle, booleen)} Resultat<std::optional<std::string>> Arguments::texte_optionnel(std::string_view cle) const {
    PIX_ARG_OPTIONNEL(cle,
                      texte)} Resultat<std::optional<Json>> Arguments::valeur_optionnelle(std::string_view cle) const {
    PIX_ARG_OPTIONNEL(cle, valeur)
}

}  // namespace pixomare
