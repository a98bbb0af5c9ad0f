/*
 * Reads and writes the JSON form of a recording target. lire_cible reads the `genre` tag first,
 * then only the members that variant needs, each named with its path for errors. serialiser_cible
 * writes the tag, then the same member names, using serialiser_ecran for the screen part.
 */
#include "video/cible.hpp"

#include "video/lecture_enregistrement.hpp"

namespace pixomare {
namespace {

Resultat<EcranCible> lire_ecran(const Json& valeur, const std::string& chemin) {
    const auto objet = PIX_ESSAYER(LecteurObjet::ouvrir(valeur, chemin));
    EcranCible ecran;
    ecran.nom = PIX_ESSAYER(lire_texte(*PIX_ESSAYER(objet.requis("nom")), objet.chemin("nom")));
    ecran.position =
        PIX_ESSAYER(lire_tableau<2>(*PIX_ESSAYER(objet.requis("position")), objet.chemin("position"), lire_i32));
    ecran.taille = PIX_ESSAYER(lire_tableau<2>(*PIX_ESSAYER(objet.requis("taille")), objet.chemin("taille"), lire_u32));
    return ecran;
}

}  // namespace

Resultat<Cible> lire_cible(const Json& valeur, const std::string& chemin) {
    const auto objet = PIX_ESSAYER(LecteurObjet::ouvrir(valeur, chemin));
    const auto genre = PIX_ESSAYER(lire_texte(*PIX_ESSAYER(objet.requis("genre")), objet.chemin("genre")));
    // `aTracer` returns before any other member is read, so such a target needs no `ecran`.
    if (genre == "aTracer") return CibleATracer{};
    // Unknown tags are refused here, before `ecran` is looked at.
    if (genre != "ecran" && genre != "zone")
        return Erreur(objet.chemin("genre") + " : « ecran », « zone » ou « aTracer » attendu");
    const auto ecran = PIX_ESSAYER(lire_ecran(*PIX_ESSAYER(objet.requis("ecran")), objet.chemin("ecran")));
    // A screen target returns without reading `zone`, so a stray `zone` member is ignored.
    if (genre == "ecran") return CibleEcran{ecran};
    // The four values are read in the order x, y, largeur, hauteur, each as u32.
    const auto zone = PIX_ESSAYER(lire_tableau<4>(*PIX_ESSAYER(objet.requis("zone")), objet.chemin("zone"), lire_u32));
    return CibleZone{ecran, zone};
}

void ecrire_champ_position(JsonOrdonne& objet, int32_t x, int32_t y) { objet["position"] = JsonOrdonne::array({x, y}); }

void ecrire_champ_taille(JsonOrdonne& objet, uint32_t largeur, uint32_t hauteur) {
    objet["taille"] = JsonOrdonne::array({largeur, hauteur});
}

void serialiser_ecran(const EcranCible& ecran, JsonOrdonne& objet) {
    objet["nom"] = ecran.nom;
    ecrire_champ_position(objet, ecran.position[0], ecran.position[1]);
    ecrire_champ_taille(objet, ecran.taille[0], ecran.taille[1]);
}

JsonOrdonne serialiser_cible(const Cible& cible) {
    // Started as an empty object so that `genre` is the first member inserted.
    JsonOrdonne j = JsonOrdonne::object();
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, CibleATracer>) {
                j["genre"] = "aTracer";
            } else {
                // CibleEcran and CibleZone both carry `ecran`, so one branch writes it for both.
                // Only the zone array is added for CibleZone.
                j["genre"] = std::is_same_v<T, CibleEcran> ? "ecran" : "zone";
                JsonOrdonne ecran = JsonOrdonne::object();
                serialiser_ecran(c.ecran, ecran);
                j["ecran"] = std::move(ecran);
                // Written in the same x, y, largeur, hauteur order that lire_cible reads.
                if constexpr (std::is_same_v<T, CibleZone>)
                    j["zone"] = JsonOrdonne::array({c.zone[0], c.zone[1], c.zone[2], c.zone[3]});
            }
        },
        cible);
    return j;
}

}  // namespace pixomare
