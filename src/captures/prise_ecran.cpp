/*
 * Asks the display which window and monitor a capture will be credited to, and grabs one monitor's
 * pixels. ecran_sous_curseur fills in the window's title and application first, then finds the
 * monitor under the cursor and copies its name, scale and rectangle. capturer_ecran finds a
 * monitor by its top-left corner and copies exactly that rectangle.
 */
#include "captures/prise_ecran.hpp"

#include "contexte/application.hpp"
#include "captures/geometrie_ecrans.hpp"
#include "commun/saturation.hpp"

namespace pixomare {

std::pair<std::string, std::string> fenetre_de_l_application(Application& app, uint64_t fenetre) {
    // Window id 0 stands for no window, so both parts stay empty without asking the display.
    if (fenetre == 0) return {};
    auto d = app.ecran().decrire_fenetre(fenetre);
    if (d.du_programme) return {std::move(d.titre), app.contexte().nom_produit};
    return {std::move(d.titre), std::move(d.application)};
}

Resultat<EcranSousCurseur> ecran_sous_curseur(Application& app, std::optional<uint64_t> fenetre) {
    EcranSousCurseur r;
    // When no window is given, the foreground window is read at this moment, before the cursor is
    // looked up.
    r.fenetre = fenetre ? *fenetre : app.ecran().fenetre_premier_plan();
    std::tie(r.titre, r.application) = fenetre_de_l_application(app, r.fenetre);

    auto curseur = app.moniteurs().position_curseur();
    if (!curseur) return Erreur("Position du curseur illisible : " + curseur.error());
    // The cursor's coordinates are saturated into the int32_t range before the monitor lookup.
    const int32_t x = sature_tronque<int32_t>(curseur->x), y = sature_tronque<int32_t>(curseur->y);

    auto moniteurs = app.moniteurs().moniteurs();
    if (!moniteurs) return Erreur("Écrans illisibles : " + moniteurs.error());
    const auto i = moniteur_sous_point(*moniteurs, x, y);
    if (!i) return Erreur("Aucun écran sous le curseur.");
    const Moniteur& m = (*moniteurs)[*i];
    r.ecran = m.nom;
    r.echelle = m.echelle;
    r.x = m.x;
    r.y = m.y;
    r.largeur = m.largeur;
    r.hauteur = m.hauteur;
    return r;
}

Resultat<ImageRgba> capturer_ecran(Application& app, int32_t x, int32_t y) {
    auto moniteurs = app.moniteurs().moniteurs();
    if (!moniteurs) return Erreur("Écran introuvable : " + moniteurs.error());
    const auto i = moniteur_au_coin(*moniteurs, x, y);
    if (!i)
        return Erreur("Écran introuvable : aucun écran ne contient le point " + std::to_string(int64_t{x} + 1) + ", " +
                      std::to_string(int64_t{y} + 1));
    const Moniteur& m = (*moniteurs)[*i];
    auto image = app.ecran().copier({m.x, m.y, m.largeur, m.hauteur});
    if (!image) return Echec("Capture de l'écran", image.error());
    return image;
}

}  // namespace pixomare
