/*
 * Parses a scene record text into its target and its settings, then checks the ranges that the
 * readers leave open. verifier_scene is public and also runs on its own. serialiser_donnees writes
 * the two keys back in the order cible, then mise.
 */
#include "video/scene.hpp"

#include <cmath>
#include <cstdio>

#include "commun/json_enregistrement.hpp"
#include "video/lecture_enregistrement.hpp"

namespace pixomare {
namespace {

Resultat<Donnees> lire_donnees(std::string_view texte) {
    const auto json = PIX_ESSAYER(lire_json_enregistrement(texte));
    const auto objet = PIX_ESSAYER(LecteurObjet::ouvrir(json, ""));
    // cible is required and read first; mise is optional and otherwise keeps a default Mise.
    Donnees donnees{PIX_ESSAYER(lire_cible(*PIX_ESSAYER(objet.requis("cible")), "cible")), Mise{}};
    if (const Json* mise = PIX_ESSAYER(objet.membre("mise"))) donnees.mise = PIX_ESSAYER(lire_mise(*mise, "mise"));
    return donnees;
}

// Inclusive bounds; NaN and infinities count as outside.
bool dans(double v, double lo, double hi) { return std::isfinite(v) && lo <= v && v <= hi; }

Resultat<void> verifier_cible(const Cible& cible) {
    if (const auto* e = std::get_if<CibleEcran>(&cible)) {
        if (e->ecran.taille[0] == 0 || e->ecran.taille[1] == 0) return Erreur("écran sans taille");
    } else if (const auto* z = std::get_if<CibleZone>(&cible)) {
        // Sums are taken in 64 bits, so two large coordinates do not wrap around.
        const uint64_t x = z->zone[0], y = z->zone[1], largeur = z->zone[2], hauteur = z->zone[3];
        const uint64_t l_ecran = z->ecran.taille[0], h_ecran = z->ecran.taille[1];
        // On a 1920×1080 screen, a zone at x 1900 with width 32 ends at 1932 and is refused; a
        // width or height under 16 is refused too.
        if (largeur < 16 || hauteur < 16 || l_ecran == 0 || h_ecran == 0 || x + largeur > l_ecran ||
            y + hauteur > h_ecran)
            return Erreur("zone hors de son écran");
    }
    return {};
}

}  // namespace

Resultat<Donnees> analyser_donnees_scene(std::string_view texte) {
    auto donnees = lire_donnees(texte);
    if (!donnees) {
        // The detailed reason goes only to stderr, and the caller gets the fixed
        // SCENE_JSON_ILLISIBLE.
        std::fprintf(stderr, "Scène illisible : %s\n", donnees.error().c_str());
        return Erreur(SCENE_JSON_ILLISIBLE);
    }
    // A record that parses but fails a check answers that check's own message, with nothing
    // written to stderr.
    PIX_VERIFIER(verifier_scene(*donnees));
    return donnees;
}

Resultat<void> verifier_scene(const Donnees& donnees) {
    const auto& mise = donnees.mise;
    if (!dans(mise.volumeMicro, 0.0, 2.0) || !dans(mise.volumeSon, 0.0, 2.0)) return Erreur("volume hors de 0 à 200 %");
    if (mise.cameraPlace && (!dans((*mise.cameraPlace)[0], 0.0, 1.0) || !dans((*mise.cameraPlace)[1], 0.0, 1.0)))
        return Erreur("place de la bulle hors de la zone");
    return verifier_cible(donnees.cible);
}

JsonOrdonne serialiser_donnees(const Donnees& donnees) {
    JsonOrdonne j = JsonOrdonne::object();
    j["cible"] = serialiser_cible(donnees.cible);
    j["mise"] = mise_json(donnees.mise);
    return j;
}

}  // namespace pixomare
