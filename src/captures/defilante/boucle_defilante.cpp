#include "captures/defilante/boucle_defilante.hpp"

#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "contexte/application.hpp"
#include "captures/defilante/raccord.hpp"
#include "captures/defilante/stabilite.hpp"
#include "captures/etat_captures.hpp"
#include "captures/geometrie_ecrans.hpp"
#include "captures/selection/ouverture_selection.hpp"
#include "captures/stockage.hpp"
#include "captures/suppression.hpp"
#include "commun/saturation.hpp"

namespace pixomare {
namespace {

constexpr const char* SELECTION_FERMEE = "La sélection est fermée.";

struct Depart {
    int32_t moniteur_x = 0, moniteur_y = 0;
    RectanglePris zone;
};

// The refusals come in order: a guard that cannot be taken means inconsistent state, an empty slot
// means no capture is open, and a selection without a rectangle has no zone.
Resultat<Depart> lire_depart(EtatCaptures& etat) {
    auto g = etat.selection.verrouiller();
    if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
    if (!**g) return Erreur("Aucune capture en cours.");
    const SelectionEnCours& s = ***g;
    if (!s.rectangle) return Erreur("Aucune zone n'est figée.");
    return Depart{s.x, s.y, *s.rectangle};
}

// The stitching: one direction, or the manual way's four candidates until
// one has appended a view.
struct Couture {
    std::variant<Raccord, std::vector<CandidatDefilement>> etat;
    VueSignee precedente;
    bool reserve = false;

    // In the manual way, the front candidate's stitch is the one measured, reported and finally
    // assembled.
    Raccord& raccord() {
        if (auto* r = std::get_if<Raccord>(&etat)) return *r;
        return std::get<std::vector<CandidatDefilement>>(etat).front().raccord;
    }
};

// The bounds are half-open and computed in 64 bits. For example, bureau_x 100 with width 50
// contains x 100 to 149 but not 150, and adding the width cannot overflow.
bool dans_zone(const PointEcran& p, const RectanglePris& z) {
    const int64_t x = sature_tronque<int64_t>(p.x), y = sature_tronque<int64_t>(p.y);
    return x >= z.bureau_x && y >= z.bureau_y && x < int64_t{z.bureau_x} + z.largeur &&
           y < int64_t{z.bureau_y} + z.hauteur;
}

// Turns the wheel unless the user has taken the pointer out of the zone or
// holds a modifier: the wheel would then scroll or zoom another window.
bool tourner_si_permis(Application& app, const FaconDefilement& facon, const RectanglePris& z) {
    auto p = app.moniteurs().etat_pointeur();
    // When the turn is skipped, the caller counts the step as immobile without copying the zone.
    if (!p || p->modificateur || !dans_zone(p->position, z)) return false;
    (void)app.moniteurs().tourner_molette(facon.axe, quantite_molette(facon, z.largeur, z.hauteur));
    return true;
}

void emettre(Application& app, uint32_t vues, uint64_t longueur, bool perdue) {
    JsonOrdonne charge = JsonOrdonne::object();
    charge["vues"] = vues;
    charge["longueur"] = longueur;
    charge["perdue"] = perdue;
    app.evenements().emettre_vers(LABEL_SELECTION, "captures://defile", charge);
}

// Views copied, stitched and counted until a stop rule holds. An error
// leaves at once.
Resultat<std::optional<ImageRgba>> capturer(Application& app, const FaconDefilement& facon,
                                            const std::shared_ptr<std::atomic<bool>>& arret, const ZoneEcran& copie,
                                            const RectanglePris& zone) {
    const HorlogeDefilement horloge = horloge_defilement(app);
    auto premiere = app.ecran().copier(copie);
    if (!premiere) return Echec("Lecture de la zone", premiere.error());
    const uint32_t largeur = premiere->largeur, hauteur = premiere->hauteur;
    // Room for the longest run at once: a long capture never copies its image
    // to grow. The manual way reserves once its direction is known.
    const uint64_t prevues = LONGUEUR_MAX_DEFILEMENT + (facon.sens >= 2 ? largeur : hauteur);
    Couture c;
    if (facon.manuel) {
        std::vector<CandidatDefilement> candidats;
        // All four directions start a stitch without reserved room. The first view's row
        // signatures become the reference the next view is classed against.
        for (SensDefilement s : {0, 1, 2, 3}) candidats.push_back({s, creer_raccord(*premiere, s)});
        c.etat = std::move(candidats);
        c.precedente = signatures_lignes(*premiere);
    } else {
        c.etat = creer_raccord(*premiere, facon.sens, prevues);
    }
    uint32_t vues = 1, immobiles = 0, perdues = 0;
    bool perdue = false;
    const auto debut = horloge.maintenant();

    while (!arret->load()) {
        // Two unchanged views or three lost views in a row end the automatic way. The manual way
        // ends only on the flag, the length or the time limit.
        if (!facon.manuel && (immobiles >= 2 || perdues >= 3)) break;
        if (c.raccord().longueur() >= LONGUEUR_MAX_DEFILEMENT) break;
        const auto maintenant = horloge.maintenant();
        // The elapsed time is compared only once the clock has moved past the start, and it is
        // counted in whole seconds.
        if (maintenant > debut && std::chrono::duration_cast<std::chrono::seconds>(maintenant - debut) >= facon.limite)
            break;
        const bool tournee = facon.manuel || tourner_si_permis(app, facon, zone);
        horloge.attendre(facon.pas);
        ClasseVue classe = ClasseVue::immobile;
        if (tournee) {
            auto vue = app.ecran().copier(copie);
            if (!vue) return Echec("Lecture de la zone", vue.error());
            // A view of another size cannot be stitched, so the run ends with this error and no
            // image.
            if (vue->largeur != largeur || vue->hauteur != hauteur) return Erreur("La zone relue n'a plus sa taille.");
            if (auto* candidats = std::get_if<std::vector<CandidatDefilement>>(&c.etat)) {
                classe = classer_vue_manuelle(*candidats, c.precedente, *vue);
                // The room is reserved once, when a single candidate remains. It covers four bytes
                // per pixel over the stitch's width times the maximum length, plus the last view's
                // bytes.
                if (candidats->size() == 1 && !c.reserve) {
                    const Raccord& r = candidats->front().raccord;
                    candidats->front().raccord.pixels.reserve(LONGUEUR_MAX_DEFILEMENT * 4ull * r.largeur +
                                                              r.derniere_vue.pixels.size());
                    c.reserve = true;
                }
            } else {
                classe = raccorder_vue(std::get<Raccord>(c.etat), std::move(*vue));
            }
        }
        switch (classe) {
            case ClasseVue::ajoutee:
                ++vues;
                perdue = false;
                immobiles = perdues = 0;
                emettre(app, vues, c.raccord().longueur(), false);
                break;
            case ClasseVue::immobile:
                ++immobiles;
                break;
            case ClasseVue::perdue:
                ++perdues;
                // An event is sent only when the lost state changes. In the manual way, the first
                // lost view reports it and later ones stay silent until an appended view clears
                // it. The automatic way never sets perdue, so it emits nothing here.
                if (facon.manuel != perdue) {
                    perdue = facon.manuel;
                    emettre(app, vues, c.raccord().longueur(), perdue);
                }
                break;
        }
    }
    // A run that appended nothing after the first view gives an empty result, which the caller
    // answers with an empty issue without storing anything.
    if (vues <= 1) return std::optional<ImageRgba>{};
    return std::optional<ImageRgba>(assembler_image_defilante(std::move(c.raccord())));
}

// The selection lock is held only to read the provenance and, after storing, to swap in the new
// image and id. A selection that closed in between fails the second check.
Resultat<IssueDefilement> stocker(Application& app, ImageRgba finale) {
    ProvenanceCapture provenance;
    {
        auto g = app.etat<EtatCaptures>().selection.verrouiller();
        if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
        if (!**g) return Erreur(SELECTION_FERMEE);
        const SelectionEnCours& s = ***g;
        provenance = s.fenetre_prise ? *s.fenetre_prise : s.provenance;
    }
    auto image = std::make_shared<const ImageRgba>(std::move(finale));
    NouvelleCapture n;
    n.image = image;
    n.contexte = {provenance.ecran, provenance.titre, provenance.application, provenance.echelle};
    auto stockee = PIX_ESSAYER(enregistrer_capture(app, std::move(n)));
    std::optional<int64_t> ancienne;
    {
        auto g = app.etat<EtatCaptures>().selection.verrouiller();
        if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
        if (!**g) return Erreur(SELECTION_FERMEE);
        SelectionEnCours& s = ***g;
        s.image = std::move(image);
        // The selection's previous capture id is swapped out and deleted only after the lock is
        // released, so only the newest scrolling capture remains.
        ancienne = std::exchange(s.garde, stockee.capture.id);
    }
    if (ancienne) PIX_VERIFIER(supprimer_capture(app, *ancienne));
    return IssueDefilement{std::move(stockee.capture), std::move(stockee.erreur_copie)};
}

}  // namespace

// A HorlogeDefilement registered among the application's states replaces the steady clock and the
// real sleep.
HorlogeDefilement horloge_defilement(Application& app) {
    if (auto* h = app.etats().essayer<HorlogeDefilement>()) return *h;
    return {[] { return std::chrono::steady_clock::now(); },
            [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }};
}

Resultat<IssueDefilement> boucle_capture_defilante(Application& app, const FaconDefilement& facon,
                                                   const std::shared_ptr<std::atomic<bool>>& arret) {
    const Depart d = PIX_ESSAYER(lire_depart(app.etat<EtatCaptures>()));
    auto moniteurs = app.moniteurs().moniteurs();
    if (!moniteurs) return Erreur("Écran introuvable : " + moniteurs.error());
    // The point is printed one-based, so corner (0, 0) reads "1, 1".
    const auto i = moniteur_au_coin(*moniteurs, d.moniteur_x, d.moniteur_y);
    if (!i)
        return Erreur("Écran introuvable : aucun écran ne contient le point " +
                      std::to_string(int64_t{d.moniteur_x} + 1) + ", " + std::to_string(int64_t{d.moniteur_y} + 1));
    const Moniteur& m = (*moniteurs)[*i];
    const ZoneEcran copie{sature<int32_t>(int64_t{m.x} + d.zone.x), sature<int32_t>(int64_t{m.y} + d.zone.y),
                          d.zone.largeur, d.zone.hauteur};

    std::optional<PointEcran> curseur;
    if (!facon.manuel) {
        // Only the automatic way moves the pointer, to the zone's centre. If the old position
        // cannot be read, the pointer is neither moved nor restored.
        if (auto p = app.moniteurs().position_curseur()) {
            curseur = *p;
            (void)app.moniteurs().deplacer_curseur(sature<int32_t>(int64_t{d.zone.bureau_x} + d.zone.largeur / 2),
                                                   sature<int32_t>(int64_t{d.zone.bureau_y} + d.zone.hauteur / 2));
        }
    }
    auto finale = capturer(app, facon, arret, copie, d.zone);
    // The pointer is restored before the outcome is checked, so it comes back after an error too.
    if (curseur)
        (void)app.moniteurs().deplacer_curseur(sature_arrondi<int32_t>(curseur->x),
                                               sature_arrondi<int32_t>(curseur->y));
    if (!finale) return Erreur(finale.error());
    if (!*finale) return IssueDefilement{};
    return stocker(app, std::move(**finale));
}

}  // namespace pixomare
