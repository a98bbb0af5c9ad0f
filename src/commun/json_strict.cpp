/*
 * Parses JSON through the library's SAX interface into a Lecteur that builds the value itself.
 * Lecteur keeps a stack of pointers to the open containers and a pointer to the member slot named
 * by the last key. The first refusal's French text is kept and stops the parse. The two writers
 * only choose the library's dump options.
 */
#include "commun/json_strict.hpp"

#include <string>
#include <vector>

namespace pixomare {
namespace {

// Builds the value as the parser goes, without recursion, and stops at the
// first duplicate key or at a nesting deeper than the bound: everything
// downstream (conversions, copies, the answers) recurses on the value.
class Lecteur {
public:
    Json racine;
    std::string erreur;

    bool null() { return placer(Json(nullptr)); }
    bool boolean(bool v) { return placer(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return placer(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return placer(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return placer(Json(v)); }
    bool string(std::string& v) { return placer(Json(std::move(v))); }
    bool binary(Json::binary_t&) { return refuser("JSON invalide"); }

    bool start_object(std::size_t) { return ouvrir(Json::object()); }
    bool start_array(std::size_t) { return ouvrir(Json::array()); }
    bool end_object() { return fermer(); }
    bool end_array() { return fermer(); }

    bool key(std::string& cle) {
        // The library calls key only inside an object, so the top of the stack is that object;
        // finding the key already placed means it stood twice.
        Json& objet = *m_pile.back();
        if (objet.contains(cle)) return refuser("JSON invalide : clé en double");
        // objet[cle] inserts a null member now, and the next value event fills it through
        // m_en_attente; a std::map node does not move when later members are added.
        m_en_attente = &objet[cle];
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        // The library's text is English: only its kind is kept.
        const std::string_view quoi = e.what();
        if (quoi.find("surrogate") != std::string_view::npos)
            return refuser("JSON invalide : demi-caractère UTF-16 isolé");
        if (quoi.find("UTF-8") != std::string_view::npos) return refuser("JSON invalide : UTF-8 mal formé");
        return refuser("JSON invalide (octet " + std::to_string(position) + ")");
    }

private:
    std::vector<Json*> m_pile;
    Json* m_en_attente = nullptr;

    bool refuser(std::string texte) {
        // Keeps the first reason given; a later refusal still stops the parse but does not
        // overwrite it.
        if (erreur.empty()) erreur = std::move(texte);
        return false;
    }

    Json* placer(Json&& v) {
        if (m_pile.empty()) {
            racine = std::move(v);
            return &racine;
        }
        Json& parent = *m_pile.back();
        // An array gets the value appended; otherwise the parent is an object and the value fills
        // the slot that key opened.
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        *m_en_attente = std::move(v);
        return m_en_attente;
    }

    bool ouvrir(Json&& v) {
        // The stack size is the number of open containers, so with a bound of 128 the 129th nested
        // opening is refused.
        if (m_pile.size() >= PROFONDEUR_JSON_MAX)
            return refuser("JSON invalide : plus de " + std::to_string(PROFONDEUR_JSON_MAX) + " niveaux imbriqués");
        m_pile.push_back(placer(std::move(v)));
        return true;
    }

    bool fermer() {
        m_pile.pop_back();
        return true;
    }
};

}  // namespace

Resultat<Json> lire_json_strict(std::string_view texte) {
    Lecteur lecteur;
    const bool lu = Json::sax_parse(texte.begin(), texte.end(), &lecteur, nlohmann::detail::input_format_t::json, true);
    // The library can fail without any callback refusing, and then the generic text is returned.
    if (!lu) return Erreur(lecteur.erreur.empty() ? "JSON invalide" : lecteur.erreur);
    return std::move(lecteur.racine);
}

std::string ecrire_json_canonique(const Json& valeur) {
    // nlohmann::json keeps object members in a std::map: dump() is sorted.
    return valeur.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string ecrire_json(const JsonOrdonne& valeur) {
    return valeur.dump(-1, ' ', false, JsonOrdonne::error_handler_t::replace);
}

}  // namespace pixomare
