/*
 * Converts the last kept zone between its struct and the JSON text stored under CLE_DERNIERE_ZONE,
 * and decides whether it can be taken again. Reading goes lire_derniere_zone, then lire_reglage,
 * then lire_derniere_zone_texte, then depuis_valeurs, which checks each field's type and range
 * before building the struct, so a malformed setting gives no zone rather than an error. Writing
 * serialises with ecrire_derniere_zone_texte and sends AvisDerniereZone only once the setting is
 * stored. moniteur_de_la_zone checks that the recorded monitor still exists, and
 * zone_sur_le_bureau then places the zone in desktop coordinates.
 */
#include "captures/derniere_zone.hpp"

#include "captures/etat_captures.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

#include "contexte/application.hpp"
#include "captures/avis_captures.hpp"
#include "contexte/reglages.hpp"
#include "commun/json_strict.hpp"
#include "commun/saturation.hpp"

namespace pixomare {
namespace {

template <class I>
std::optional<I> entier(const Json& v) {
    if (v.is_number_unsigned()) {
        const auto n = v.get<uint64_t>();
        // An unsigned JSON number is compared as uint64_t, so a value above INT64_MAX is never
        // misread as negative.
        if (n > static_cast<uint64_t>(std::numeric_limits<I>::max())) return std::nullopt;
        return static_cast<I>(n);
    }
    if (v.is_number_integer()) {
        const auto n = v.get<int64_t>();
        if (n < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
            n > static_cast<int64_t>(std::numeric_limits<I>::max()))
            return std::nullopt;
        return static_cast<I>(n);
    }
    return std::nullopt;
}

// Requires exactly two elements, each passing entier; it is used for position (int32_t) and taille
// (uint32_t).
template <class I>
std::optional<std::array<I, 2>> paire(const Json& v) {
    if (!v.is_array() || v.size() != 2) return std::nullopt;
    const auto a = entier<I>(v[0]), b = entier<I>(v[1]);
    if (!a || !b) return std::nullopt;
    return std::array<I, 2>{*a, *b};
}

// The array form and the object form of the stored text both end here. Any field of the wrong type
// or range rejects the whole zone, and the scale must also be finite.
std::optional<DerniereZone> depuis_valeurs(const Json& x, const Json& y, const Json& largeur, const Json& hauteur,
                                           const Json& position, const Json& taille, const Json& ecran,
                                           const Json& echelle) {
    DerniereZone z;
    const auto vx = entier<uint32_t>(x), vy = entier<uint32_t>(y), vl = entier<uint32_t>(largeur),
               vh = entier<uint32_t>(hauteur);
    const auto vp = paire<int32_t>(position);
    const auto vt = paire<uint32_t>(taille);
    if (!vx || !vy || !vl || !vh || !vp || !vt || !ecran.is_string() || !echelle.is_number()) return std::nullopt;
    const double e = echelle.get<double>();
    if (!std::isfinite(e)) return std::nullopt;
    return DerniereZone{*vx, *vy, *vl, *vh, *vp, *vt, ecran.get<std::string>(), e};
}

}  // namespace

// Produces the object form that lire_derniere_zone_texte accepts; position and taille become
// two-element arrays, as paire expects.
std::string ecrire_derniere_zone_texte(const DerniereZone& z) {
    JsonOrdonne j;
    j["x"] = z.x;
    j["y"] = z.y;
    j["largeur"] = z.largeur;
    j["hauteur"] = z.hauteur;
    j["position"] = {z.position[0], z.position[1]};
    j["taille"] = {z.taille[0], z.taille[1]};
    j["ecran"] = z.ecran;
    j["echelle"] = z.echelle;
    return ecrire_json(j);
}

std::optional<DerniereZone> lire_derniere_zone_texte(std::string_view texte) {
    auto lu = lire_json_strict(texte);
    if (!lu) return std::nullopt;
    const Json& j = *lu;
    // In the array form the eight values come in the order x, y, largeur, hauteur, position,
    // taille, ecran, echelle.
    if (j.is_array()) {
        if (j.size() != 8) return std::nullopt;
        return depuis_valeurs(j[0], j[1], j[2], j[3], j[4], j[5], j[6], j[7]);
    }
    if (!j.is_object()) return std::nullopt;
    // Checking every key first means the lookups below always find their key.
    for (const char* cle : {"x", "y", "largeur", "hauteur", "position", "taille", "ecran", "echelle"})
        if (!j.contains(cle)) return std::nullopt;
    return depuis_valeurs(j["x"], j["y"], j["largeur"], j["hauteur"], j["position"], j["taille"], j["ecran"],
                          j["echelle"]);
}

std::optional<size_t> moniteur_de_la_zone(const DerniereZone& z, std::span<const Moniteur> moniteurs) {
    if (z.largeur == 0 || z.hauteur == 0) return std::nullopt;
    // The sums are done in uint64_t so they cannot wrap: x = 4000000000 with largeur = 400000000
    // gives 4400000000, which exceeds any uint32_t size instead of wrapping to a small number.
    if (uint64_t{z.x} + z.largeur > z.taille[0] || uint64_t{z.y} + z.hauteur > z.taille[1]) return std::nullopt;
    // The first monitor with the same position and size wins; its name and scale are not compared.
    for (size_t i = 0; i < moniteurs.size(); ++i) {
        const auto& m = moniteurs[i];
        if (m.x == z.position[0] && m.y == z.position[1] && m.largeur == z.taille[0] && m.hauteur == z.taille[1])
            return i;
    }
    return std::nullopt;
}

ZoneEcran zone_sur_le_bureau(const DerniereZone& z) {
    // The monitor's origin and the zone's offset are summed in int64_t and clamped to int32_t by
    // sature; for example, position (-1920, 0) with x = 100 gives -1820.
    return {sature<int32_t>(int64_t{z.position[0]} + z.x), sature<int32_t>(int64_t{z.position[1]} + z.y), z.largeur,
            z.hauteur};
}

std::optional<DerniereZone> lire_derniere_zone(Application& app) {
    const auto texte = lire_reglage(app, CLE_DERNIERE_ZONE);
    if (!texte) return std::nullopt;
    return lire_derniere_zone_texte(*texte);
}

void ecrire_derniere_zone(Application& app, const DerniereZone& zone) {
    const std::string texte = ecrire_derniere_zone_texte(zone);
    const auto ecrit = ecrire_reglage(app, CLE_DERNIERE_ZONE, texte);
    // When the write fails, no notice is sent, so the notification-area item only ever follows a
    // stored zone.
    if (!ecrit) {
        std::fprintf(stderr, "dernière zone non gardée : %s\n", ecrit.error().c_str());
        return;
    }
    app.avis().envoyer(AvisDerniereZone{});
}

// The rectangle is relative to the selection's monitor, whose origin and size become position and
// taille.
std::optional<DerniereZone> zone_tracee(const SelectionEnCours& s) {
    if (!s.rectangle) return std::nullopt;
    const RectanglePris& r = *s.rectangle;
    return DerniereZone{
        r.x, r.y, r.largeur, r.hauteur, {s.x, s.y}, {s.largeur, s.hauteur}, s.provenance.ecran, s.provenance.echelle};
}

}  // namespace pixomare
