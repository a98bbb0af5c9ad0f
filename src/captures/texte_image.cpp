/*
 * Runs text recognition on an image, retrying at double size for small or textless images.
 * lire_texte_image checks that the image fits the recogniser's maximum side and decides whether to
 * upscale with Catmull-Rom. It then hands each attempt to reconnaitre, which joins the
 * recogniser's lines.
 */
#include "captures/texte_image.hpp"

#include "commun/reechantillonnage.hpp"
#include "commun/texte.hpp"

namespace pixomare {
namespace {

constexpr uint32_t HAUTEUR_MIN_SANS_DOUBLER = 40;

Resultat<std::string> reconnaitre(LecteurTexte& lecteur, const ImageRgba& image, uint32_t moteurs) {
    // More than one engine reads in parallel; 0 or 1 uses the single reader.
    auto lignes = moteurs > 1 ? lecteur.lire_lignes_en_parallele(image, moteurs) : lecteur.lire_lignes(image);
    if (!lignes) return Echec("Lecture du texte", lignes.error());
    std::string texte;
    for (size_t i = 0; i < lignes->size(); ++i) {
        if (i > 0) texte.push_back('\n');
        texte.append(utf8_lisible((*lignes)[i]));
    }
    return texte;
}

}  // namespace

Resultat<std::unique_ptr<LecteurTexte>> ouvrir_lecteur_texte(const Environnement& env) {
    auto lecteur = creer_lecteur_texte(env);
    if (!lecteur) return Erreur(AUCUNE_LANGUE_LECTURE);
    return lecteur;
}

Resultat<std::string> lire_texte_image(LecteurTexte& lecteur, const ImageRgba& image, uint32_t moteurs) {
    const uint64_t max = lecteur.dimension_max();
    if (image.largeur > max || image.hauteur > max)
        return Erreur("Image trop grande pour la lecture du texte (" + std::to_string(image.largeur) + " x " +
                      std::to_string(image.hauteur) + ", " + std::to_string(max) + " px au plus par côté).");
    // The 2ull keeps the doubled side in 64 bits so it cannot wrap. Example: with max 1000, a
    // 600x30 image doubles to 1200, which exceeds max, so it is read only once, at its own size.
    const bool doublable = 2ull * image.largeur <= max && 2ull * image.hauteur <= max;
    auto doublee = [&] { return redimensionner_catmull_rom(image, 2 * image.largeur, 2 * image.hauteur); };
    // Example: a 300x20 strip with max 4096 is read only at 600x40, never at its own size.
    if (image.hauteur < HAUTEUR_MIN_SANS_DOUBLER && doublable) return reconnaitre(lecteur, doublee(), moteurs);
    auto texte = reconnaitre(lecteur, image, moteurs);
    if (!texte) return texte;
    // A failed first read is returned as is; only a successful but empty one is retried at double
    // size.
    if (texte->empty() && doublable) return reconnaitre(lecteur, doublee(), moteurs);
    return texte;
}

}  // namespace pixomare
