/*
 * Computes where the thumbnail stack window sits relative to the pill, and drives that window's
 * creation, placement and visibility. calculer_pile copies the entries under their lock, reads the
 * pill's geometry and scale on the main thread, finds the pill's monitor and lets
 * disposer_vignettes decide how many cards fit and whether they go above the pill.
 * placer_vignettes runs one at a time under verrou_placement. It either hides the window when
 * there is no frame, or opens, moves and sizes it on the main thread, sends the pile to its page
 * and shows it on top. replacer_vignettes queues that work on the blocking pool.
 */
#include "compagnons/placement_vignettes.hpp"

#include <algorithm>
#include <cstdio>

#include "captures/liste_json.hpp"
#include "contexte/application.hpp"
#include "contexte/instance.hpp"
#include "compagnons/etat_vignettes.hpp"
#include "compagnons/pastille.hpp"
#include "compagnons/vignettes.hpp"

namespace pixomare {
namespace {

// The pill's monitor probe: 8 pixels inside its top-left corner.
constexpr int64_t SONDE_MONITEUR = 8;

RectanglePhysique zone_de_travail(const ZoneMoniteur& m) {
    return {m.travail_x, m.travail_y, m.travail_largeur, m.travail_hauteur};
}

Resultat<bool> fenetre_existe(Application& app, const char* label) {
    // Answered on the main thread; a missing window manager counts as no window.
    return app.runtime().sur_main([&app, label]() -> Resultat<bool> {
        Fenetres* f = app.fenetres();
        return f && f->existe(label);
    });
}

}  // namespace

Resultat<Pile> calculer_pile(Application& app) {
    std::vector<Capture> copies;
    {
        // Cards are cloned under the lock, so the rest of the computation runs without holding it;
        // a lock that cannot be taken reports the stack as inconsistent.
        auto entrees = app.etat<EtatVignettes>().entrees.verrouiller();
        if (!entrees) return Erreur(PILE_INCOHERENTE);
        copies.reserve((*entrees)->size());
        for (const auto& c : **entrees) copies.push_back(cloner_capture(c));
    }
    Pile pile;
    // With no entries, an empty pile without a frame is returned before the pill is consulted,
    // which makes placer_vignettes hide the window.
    if (copies.empty()) return pile;

    // Entries present but no pill window is an error, not an empty pile.
    if (!PIX_ESSAYER(fenetre_existe(app, LABEL_PASTILLE))) return Erreur(PASTILLE_INTROUVABLE);
    // Pill put away with the stack tied to it: every card is kept but no frame is set, so the
    // window is hidden while its page still gets the cards.
    if (app.etat<EtatPastille>().rangee && lire_vignettes_avec_pastille(app)) {
        pile.cartes = std::move(copies);
        return pile;
    }
    struct Vue {
        GeometrieFenetre geo;
        double echelle;
    };
    // Geometry and scale come from one main-thread call, so they describe the same moment.
    const Vue vue = PIX_ESSAYER(app.runtime().sur_main([&app]() -> Resultat<Vue> {
        Fenetres* f = app.fenetres();
        if (!f) return Erreur(PASTILLE_INTROUVABLE);
        return Vue{PIX_ESSAYER(f->geometrie(LABEL_PASTILLE)), f->echelle()};
    }));
    const auto moniteurs = moniteurs_pastille(app);
    // The pill's monitor is the one holding the point 8 pixels inside its top-left corner; a pill
    // at (-4, 100) is looked up at (4, 108).
    const ZoneMoniteur* m =
        moniteur_contenant(moniteurs, int64_t{vue.geo.x} + SONDE_MONITEUR, int64_t{vue.geo.y} + SONDE_MONITEUR);
    // Fallback: the primary monitor, the one holding (0, 0).
    if (!m) m = moniteur_contenant(moniteurs, 0, 0);
    if (!m) return Erreur("Aucun écran pour les vignettes.");

    // Physical sizes are logical ones times the windows' own scale, as for the pill.
    const Disposition d = disposer_vignettes({vue.geo.x, vue.geo.y, vue.geo.largeur, vue.geo.hauteur},
                                             zone_de_travail(*m), vue.echelle, copies.size());
    // Cards beyond the d.nombre that the layout fits are dropped from the end of the list.
    copies.resize(std::min<std::size_t>(d.nombre, copies.size()));
    // Reversed when the layout puts the stack above the pill; the page is told the same through
    // dessus.
    if (d.dessus) std::ranges::reverse(copies);
    pile.cartes = std::move(copies);
    pile.dessus = d.dessus;
    pile.cadre = RectanglePhysique{d.x, d.y, d.largeur, d.hauteur};
    return pile;
}

JsonOrdonne ecrire_pile_json(const Pile& pile) {
    JsonOrdonne j = JsonOrdonne::object();
    j["cartes"] = ecrire_captures_json(pile.cartes);
    j["dessus"] = pile.dessus;
    return j;
}

void emettre_pile(Application& app, const Pile& pile) {
    app.evenements().emettre_vers(LABEL_VIGNETTES, "vignettes://pile", ecrire_pile_json(pile));
}

Resultat<void> ouvrir_fenetre_vignettes(Application& app) {
    // Held for the whole call, so concurrent openers run one after another.
    auto garde = app.etat<EtatVignettes>().verrou_ouverture.verrouiller();
    if (!garde) return Erreur(PILE_INCOHERENTE);
    const bool exclue = exclure_des_captures(app.environnement());
    auto r = app.runtime().sur_main([&app, exclue]() -> Resultat<void> {
        Fenetres* f = app.fenetres();
        if (!f) return Erreur("aucun gestionnaire de fenêtres");
        // An existing window is left untouched, so calling this again does nothing.
        if (f->existe(LABEL_VIGNETTES)) return {};
        OptionsFenetre o;
        o.label = LABEL_VIGNETTES;
        o.page = "vignettes.html";
        o.titre = "Pixomare, vignettes";
        o.largeur = LARGEUR_CARTE;
        // Only the starting height; placer_vignettes resizes the window to the computed frame
        // before it is shown.
        o.hauteur = 132;
        o.redimensionnable = false;
        o.visible = false;
        o.transparente = true;
        o.decoree = false;
        o.au_dessus = true;
        o.focalisable = false;
        o.dans_barre_taches = false;
        o.ombre = false;
        // Without a compositor the window is cut to this outline instead.
        o.arrondi = 12;
        o.exclue_des_captures = exclue;
        return f->creer(o);
    });
    if (!r) return Erreur("Fenêtre des vignettes impossible à ouvrir : " + r.error());
    return {};
}

Resultat<void> placer_vignettes(Application& app) {
    // Serialises placements, so two nearby moves cannot interleave their hide, place and show
    // steps.
    auto garde = app.etat<EtatVignettes>().verrou_placement.verrouiller();
    if (!garde) return Erreur(PILE_INCOHERENTE);
    const Pile pile = PIX_ESSAYER(calculer_pile(app));
    if (!pile.cadre) {
        // No frame and no window: there is nothing to hide and no page to tell.
        if (!PIX_ESSAYER(fenetre_existe(app, LABEL_VIGNETTES))) return {};
        app.runtime().sur_main([&app] {
            if (Fenetres* f = app.fenetres()) (void)f->cacher(LABEL_VIGNETTES);
        });
        // The page still receives the pile, so what it holds matches the hidden window.
        emettre_pile(app, pile);
        return {};
    }
    PIX_VERIFIER(ouvrir_fenetre_vignettes(app));
    const RectanglePhysique c = *pile.cadre;
    auto place = app.runtime().sur_main([&app, c]() -> Resultat<void> {
        Fenetres* f = app.fenetres();
        if (!f) return Erreur("aucun gestionnaire de fenêtres");
        PIX_VERIFIER(f->placer(LABEL_VIGNETTES, c.x, c.y));
        // The frame is in physical pixels and resizing takes logical ones: 600 physical at scale
        // 1.5 gives 400. A scale of zero or less counts as 1.
        const double e = f->echelle() > 0 ? f->echelle() : 1.0;
        return f->redimensionner(LABEL_VIGNETTES, c.largeur / e, c.hauteur / e);
    });
    if (!place) return Erreur("Fenêtre des vignettes impossible à placer : " + place.error());
    // The page receives the new pile before the window is shown on top.
    emettre_pile(app, pile);
    app.runtime().sur_main([&app] {
        if (Fenetres* f = app.fenetres()) afficher_dessus(*f, LABEL_VIGNETTES);
    });
    return {};
}

void replacer_vignettes_bloquant(Application& app) {
    if (auto r = placer_vignettes(app); !r) std::fprintf(stderr, "vignettes : %s\n", r.error().c_str());
}

void replacer_vignettes(Application& app) {
    Fenetres* f = app.fenetres();
    // Nothing is queued while the stack window does not exist yet.
    if (!f || !f->existe(LABEL_VIGNETTES)) return;
    app.runtime().deposer_bloquant([&app] { replacer_vignettes_bloquant(app); });
}

}  // namespace pixomare
