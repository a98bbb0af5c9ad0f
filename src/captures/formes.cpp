/*
 * Checks the shapes a page sends for a capture before they are stored. valider_formes walks the
 * list and calls refus on each shape. refus tests the common optional fields, then the type, then
 * the numeric members GENRES lists for that type, then the fields of that type alone. The first
 * refused shape stops the walk. Text lengths count code points, and bytes that are not valid UTF-8
 * count one each. A valid list comes back as canonical JSON text.
 */
#include "captures/formes.hpp"

#include "captures/capture.hpp"

#include <cmath>

namespace pixomare {
namespace {

// Code points of a text, each byte outside valid UTF-8 counting as one.
template <class F>
void pour_chaque_point(std::string_view t, F f) {
    // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4,
    // and anything else counts as one byte. For "é", C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    for (size_t i = 0; i < t.size();) {
        const auto b = static_cast<unsigned char>(t[i]);
        size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        // A sequence cut short by the end of the text counts its lead byte alone.
        if (i + n > t.size()) n = 1, c = b;
        for (size_t k = 1; k < n; ++k) {
            const auto s = static_cast<unsigned char>(t[i + k]);
            // A following byte that is not 10xxxxxx ends the sequence. The lead byte counts alone,
            // and that byte is read again as a new lead.
            if ((s & 0xC0) != 0x80) {
                n = 1, c = b;
                break;
            }
            c = (c << 6) | (s & 0x3F);
        }
        f(c);
        i += n;
    }
}

size_t compter_points(std::string_view t) {
    size_t n = 0;
    pour_chaque_point(t, [&](char32_t) { ++n; });
    return n;
}

bool a_un_controle(std::string_view t) {
    bool trouve = false;
    // C0 controls, DEL and C1 controls. An undecodable byte is its own value, so a lone 0x85
    // counts as a control.
    pour_chaque_point(t, [&](char32_t c) { trouve |= c <= 0x1F || (c >= 0x7F && c <= 0x9F); });
    return trouve;
}

bool est_nombre(const Json* v) {
    if (!v || !v->is_number()) return false;
    // Integers are always finite; a floating value must be neither infinite nor NaN.
    return !v->is_number_float() || std::isfinite(v->get<double>());
}

// Written without fraction or exponent and not negative.
bool est_entier_entre(const Json* v, uint64_t min, uint64_t max) {
    if (!v) return false;
    const auto n = entier_naturel(*v);
    return n && *n >= min && *n <= max;
}

const Json* membre(const Json& objet, const char* nom) {
    auto it = objet.find(nom);
    return it == objet.end() ? nullptr : &*it;
}

struct Genre {
    const char* type;
    const char* nombres[4];
};

// The numeric members each type requires. Unused slots of nombres are null and skipped by refus,
// so crayon requires none here and has its points checked separately.
constexpr Genre GENRES[] = {
    {"ligne", {"x1", "y1", "x2", "y2"}},
    {"fleche", {"x1", "y1", "x2", "y2"}},
    {"surligneur", {"x1", "y1", "x2", "y2"}},
    {"rectangle", {"x", "y", "largeur", "hauteur"}},
    {"ellipse", {"x", "y", "largeur", "hauteur"}},
    {"loupe", {"x", "y", "largeur", "hauteur"}},
    {"projecteur", {"x", "y", "largeur", "hauteur"}},
    {"pixellisation", {"x", "y", "largeur", "hauteur"}},
    {"texte", {"x", "y"}},
    {"etape", {"x", "y"}},
    {"tampon", {"x", "y"}},
    {"crayon", {}},
};

// The reason a shape is refused, or "" when it passes.
std::string refus(const Json& forme) {
    if (!forme.is_object()) return "ce n'est pas un objet.";
    // Colour and size are optional and are checked only when present.
    if (const Json* c = membre(forme, "couleur");
        c && (!c->is_string() || !est_couleur_hex(c->get_ref<const std::string&>())))
        return "la couleur s'écrit #rrggbb.";
    if (const Json* t = membre(forme, "taille"); t && !est_entier_entre(t, 1, 3)) return "la taille vaut 1, 2 ou 3.";
    const Json* type = membre(forme, "type");
    if (!type || !type->is_string()) return "le type manque.";
    const auto& nom = type->get_ref<const std::string&>();
    const Genre* genre = nullptr;
    for (const auto& g : GENRES)
        if (nom == g.type) genre = &g;
    if (!genre) return "type « " + nom + " » inconnu.";
    for (const char* k : genre->nombres)
        if (k && !est_nombre(membre(forme, k))) return "« " + std::string(k) + " » manque ou n'est pas un nombre.";

    if (nom == "texte") {
        const Json* t = membre(forme, "texte");
        if (!t || !t->is_string()) return "le texte compte de 1 à 500 caractères.";
        const size_t n = compter_points(t->get_ref<const std::string&>());
        if (n < 1 || n > 500) return "le texte compte de 1 à 500 caractères.";
    } else if (nom == "etape") {
        if (!est_entier_entre(membre(forme, "numero"), 1, 999)) return "le numéro d'une étape va de 1 à 999.";
    } else if (nom == "tampon") {
        const Json* s = membre(forme, "symbole");
        if (!s || !s->is_string()) return "le symbole d'un tampon compte de 1 à 16 caractères.";
        const auto& texte = s->get_ref<const std::string&>();
        const size_t n = compter_points(texte);
        // Unlike a text shape, a stamp symbol also refuses control characters.
        if (n < 1 || n > 16 || a_un_controle(texte)) return "le symbole d'un tampon compte de 1 à 16 caractères.";
    } else if (nom == "crayon") {
        const Json* p = membre(forme, "points");
        if (!p || !p->is_array()) return "un crayon porte une liste de points.";
        // The points are a flat x, y list of 2 to 8000 numbers, so 1 to 4000 points. Three values
        // are refused as an odd count.
        bool bons = !p->empty() && p->size() <= 8000 && p->size() % 2 == 0;
        for (const auto& n : *p) bons = bons && est_nombre(&n);
        if (!bons) return "un crayon porte de 1 à 4000 points, x puis y.";
    }
    return {};
}

}  // namespace

bool est_couleur_hex(std::string_view t) {
    if (t.size() != 7 || t[0] != '#') return false;
    for (size_t i = 1; i < 7; ++i) {
        const char c = t[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

Resultat<std::string> valider_formes(const Json& formes) {
    if (!formes.is_array()) return Erreur("Les formes d'une capture sont une liste.");
    // The count is checked before any shape, so an oversized list is refused without being walked.
    if (formes.size() > FORMES_MAX) return Erreur("Trop de formes sur une seule capture (500 au plus).");
    for (size_t i = 0; i < formes.size(); ++i) {
        // The index is 1-based, so the first shape is reported as "Forme 1".
        if (auto pourquoi = refus(formes[i]); !pourquoi.empty())
            return Erreur("Forme " + std::to_string(i + 1) + " refusée : " + pourquoi);
    }
    // The canonical text is returned, not the input, so equal lists are stored in the same written
    // form.
    return ecrire_json_canonique(formes);
}

}  // namespace pixomare
