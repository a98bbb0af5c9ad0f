/*
 * Builds and tracks pin windows through the `Fenetres` interface. `construire_epingle` registers
 * the entry under a fresh label, creates the window from `options_fenetre_epingle`, subscribes
 * `suivre_fenetre_epingle` to its events and places it. From then on, move and resize events keep
 * the entry's frame in step with the window, and `zoomer_entree` rewrites that frame when the zoom
 * changes.
 */
#include "compagnons/fenetre_epingle.hpp"

#include <utility>

namespace pixomare {

OptionsFenetre options_fenetre_epingle(const std::string& label, const CadreEpingle& cadre, double echelle) {
    OptionsFenetre o;
    o.label = label;
    o.page = "epingle.html";
    o.titre = "Pixomare, épingle";
    // The real place and size come right after the build, in physical pixels.
    const double e = echelle > 0 ? echelle : 1.0;
    o.largeur = cadre.largeur / e;
    o.hauteur = cadre.hauteur / e;
    o.visible = false;
    o.transparente = true;
    o.decoree = false;
    o.au_dessus = true;
    o.redimensionnable = false;
    o.dans_barre_taches = false;
    o.ombre = false;
    return o;
}

Resultat<void> erreur_placement_epingle(Fenetres& fenetres, const std::string& label, const CadreEpingle& cadre) {
    const double e = fenetres.echelle() > 0 ? fenetres.echelle() : 1.0;
    // The position stays in physical pixels while the size is divided by the scale, the same split
    // as at creation.
    if (auto r = fenetres.placer(label, cadre.x, cadre.y); !r)
        return Erreur("Épingle impossible à placer : " + r.error());
    if (auto r = fenetres.redimensionner(label, cadre.largeur / e, cadre.hauteur / e); !r)
        return Erreur("Épingle impossible à placer : " + r.error());
    return {};
}

Resultat<std::string> construire_epingle(EtatEpingles& etat, Fenetres& fenetres, Epingle entree) {
    // `fetch_add` returns the old value, so the first pin is `epingle-1`.
    const uint32_t n = etat.compteur.fetch_add(1) + 1;
    std::string label = std::string(PREFIXE_EPINGLE) + std::to_string(n);
    const CadreEpingle cadre = entree.cadre;
    {
        // The entry goes in under a short lock that is released before any window call, as the
        // registry's lock rule requires.
        auto g = etat.ouvertes.verrouiller();
        if (!g) return Erreur(EPINGLES_INCOHERENTES);
        (**g)[label] = std::move(entree);
    }
    // A failed creation undoes the registration here, because no window exists to send the end
    // event that would otherwise remove it.
    if (auto r = fenetres.creer(options_fenetre_epingle(label, cadre, fenetres.echelle())); !r) {
        auto g = etat.ouvertes.verrouiller();
        if (!g) return Erreur(EPINGLES_INCOHERENTES);
        (**g).erase(label);
        return Erreur("Épingle impossible à ouvrir : " + r.error());
    }
    // The watcher holds references to `etat` and `fenetres`, so both must outlive the window. The
    // label is copied into it.
    fenetres.surveiller(
        label, [&etat, &fenetres, label](EvenementFenetre e) { suivre_fenetre_epingle(etat, fenetres, label, e); });
    if (auto r = erreur_placement_epingle(fenetres, label, cadre); !r) {
        (void)fenetres.detruire(label);
        return Erreur(r.error());
    }
    (void)fenetres.mettre_au_dessus(label, true);
    (void)fenetres.montrer_sans_focus(label);
    return label;
}

void suivre_fenetre_epingle(EtatEpingles& etat, Fenetres& fenetres, const std::string& label, EvenementFenetre e) {
    if (e == EvenementFenetre::detruite) {
        (void)retirer_epingle(etat, label);
        return;
    }
    if (e != EvenementFenetre::deplacee && e != EvenementFenetre::redimensionnee) return;
    // Geometry is read before the lock is taken, so no window call runs under it.
    const auto geo = fenetres.geometrie(label);
    if (!geo) return;
    auto g = etat.ouvertes.verrouiller();
    if (!g) return;
    auto it = (**g).find(label);
    // An event arriving after removal, or for a label not in the map, is dropped.
    if (it == (**g).end()) return;
    CadreEpingle& c = it->second.cadre;
    if (e == EvenementFenetre::deplacee) {
        c.x = geo->x;
        c.y = geo->y;
    } else if (geo->largeur != 0 && geo->hauteur != 0) {
        // A minimised window reports 0 x 0: the size it will come back at stays.
        c.largeur = geo->largeur;
        c.hauteur = geo->hauteur;
    }
}

Resultat<ZoomEpingle> zoomer_entree(EtatEpingles& etat, const std::string& label, double pourcent, double ancre_x,
                                    double ancre_y) {
    auto g = etat.ouvertes.verrouiller();
    if (!g) return Erreur(EPINGLES_INCOHERENTES);
    auto it = (**g).find(label);
    if (it == (**g).end()) return Erreur(EPINGLE_DISPARUE);
    Epingle& ep = it->second;
    // The zoom is computed from the stored base and frame, so the anchor is measured against the
    // last recorded position.
    const ZoomEpingle z = zoom_epingle(ep.base, ep.cadre, pourcent, ancre_x, ancre_y);
    ep.cadre = z.cadre;
    ep.pourcent = z.pourcent;
    return z;
}

}  // namespace pixomare
