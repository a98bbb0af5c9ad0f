#include "captures/selection/ouverture_selection.hpp"

#include "contexte/application.hpp"
#include "captures/fenetres_exclues.hpp"
#include "captures/operations_etat.hpp"
#include "captures/prise_ecran.hpp"
#include "captures/signaux.hpp"
#include "captures/avis_captures.hpp"

namespace pixomare {
namespace {

// Hides the companions, grabs the monitor and lists the windows. Runs while
// the overlay's window is built and its page loads: the window is not
// mapped until the page has the picture, so it is in neither.
Resultat<EcranFige::Contenu> figer_ecran(Application& app, int32_t x, int32_t y) {
    auto image = [&] {
        auto masquees = FenetresMasquees::masquer(app);
        return capturer_ecran(app, x, y);
    }();
    if (!image) return Erreur(image.error());
    EcranFige::Contenu c;
    c.image = std::make_shared<const ImageRgba>(std::move(*image));
    c.fenetres = app.ecran().lister_fenetres();
    return c;
}

// Readers of the frozen screen are woken on every way out of an opening;
// after a failure they find no picture.
struct FournitureGarantie {
    std::shared_ptr<EcranFige> fige;
    ~FournitureGarantie() { fige->fournir({}); }
};

// A trigger while an overlay is open or opening.
void reprendre(Application& app, ModeSelection mode, std::chrono::steady_clock::time_point marque) {
    const auto maintenant = std::chrono::steady_clock::now();
    const auto ecoule = maintenant > marque ? maintenant - marque : std::chrono::steady_clock::duration::zero();
    enum class Etat { absente, visible, cachee };
    const Etat etat = app.runtime().sur_main([&app] {
        Fenetres* f = app.fenetres();
        if (!f || !f->existe(LABEL_SELECTION)) return Etat::absente;
        auto v = f->visible(LABEL_SELECTION);
        return v && *v ? Etat::visible : Etat::cachee;
    });
    switch (etat) {
        case Etat::absente:
            return;
        case Etat::visible:
            arreter_defilement(app);
            emettre_mode(app, mode);
            app.runtime().poster_main([&app] {
                if (Fenetres* f = app.fenetres()) (void)f->focaliser(LABEL_SELECTION);
            });
            return;
        case Etat::cachee:
            if (ecoule < DELAI_OVERLAY_PERDU) return;
            app.runtime().sur_main([&app] {
                if (Fenetres* f = app.fenetres(); f && f->existe(LABEL_SELECTION)) (void)f->detruire(LABEL_SELECTION);
            });
            return;
    }
}

// Undoes a failed opening: the window's end forgets the selection; without
// a window, it is forgotten at once.
void defaire(Application& app) {
    const bool detruite = app.runtime().sur_main([&app] {
        Fenetres* f = app.fenetres();
        if (!f || !f->existe(LABEL_SELECTION)) return false;
        (void)f->detruire(LABEL_SELECTION);
        return true;
    });
    if (!detruite) oublier_selection(app);
}

Resultat<void> construire_fenetre(Application& app, const SelectionEnCours& s) {
    return app.runtime().sur_main(
        [&app, x = s.x, y = s.y, largeur = s.largeur, hauteur = s.hauteur]() -> Resultat<void> {
            Fenetres* f = app.fenetres();
            if (!f) return Erreur("Fenêtre de sélection impossible à ouvrir : aucun gestionnaire de fenêtres");
            OptionsFenetre o;
            o.label = LABEL_SELECTION;
            o.page = "selection.html";
            o.titre = "Pixomare, capture";
            o.position = std::pair{x, y};
            o.largeur = largeur;
            o.hauteur = hauteur;
            o.visible = false;
            // Opaque: the page paints the frozen picture itself. A transparent
            // view over a native picture kept stale pixels where the page
            // moved things (the magnifier, the toolbar).
            o.decoree = false;
            o.ombre = false;
            o.redimensionnable = false;
            o.au_dessus = true;
            o.dans_barre_taches = false;
            o.exclue_des_captures = true;
            o.clavier_exclusif = true;
            if (auto r = f->creer(o); !r) return Erreur("Fenêtre de sélection impossible à ouvrir : " + r.error());
            f->surveiller(LABEL_SELECTION, [&app](EvenementFenetre e) {
                if (e == EvenementFenetre::detruite) oublier_selection(app);
            });
            (void)f->marquer_outil(LABEL_SELECTION);
            // Physical position, then the size in the toolkit's own pixels.
            if (auto r = f->placer(LABEL_SELECTION, x, y); !r)
                return Erreur("Fenêtre de sélection impossible à placer : " + r.error());
            auto g = f->geometrie(LABEL_SELECTION);
            if (!g) return Erreur("Fenêtre de sélection impossible à placer : " + g.error());
            const double e = g->echelle > 0 ? g->echelle : 1.0;
            if (auto r = f->redimensionner(LABEL_SELECTION, largeur / e, hauteur / e); !r)
                return Erreur("Fenêtre de sélection impossible à placer : " + r.error());
            return {};
        });
}

}  // namespace

Resultat<void> ouvrir_selection(Application& app, ModeSelection mode, std::optional<uint64_t> fenetre) {
    if (app.avis().demander(VideoEnCours{}).value_or(false)) {
        // A video request while one exists stops it; no overlay opens.
        if (mode != ModeSelection::video) return Erreur(ENREGISTREMENT_EN_COURS);
        app.avis().envoyer(ArreterVideo{});
        return {};
    }
    auto& etat = app.etat<EtatCaptures>();
    const auto ouverture = std::chrono::steady_clock::now();
    {
        auto marque = etat.derniere_ouverture.verrouiller();
        if (!marque) return Erreur(ETAT_CAPTURES_INCOHERENT);
        if (**marque) {
            const auto quand = ***marque;
            marque.reset();
            reprendre(app, mode, quand);
            return {};
        }
        **marque = ouverture;
    }
    app.avis().envoyer(AvisCaptureCommencee{});
    auto ecran = app.runtime().attendre_bloquant([&app, fenetre] { return ecran_sous_curseur(app, fenetre); });
    if (!ecran) {
        oublier_selection(app);
        return Erreur(ecran.error());
    }
    const FournitureGarantie garantie{std::make_shared<EcranFige>()};
    SelectionEnCours s;
    s.provenance = ecran->provenance();
    s.ouverture = ouverture;
    s.premier_plan = ecran->fenetre;
    s.x = ecran->x;
    s.y = ecran->y;
    s.largeur = ecran->largeur;
    s.hauteur = ecran->hauteur;
    s.mode = mode;
    s.fige = garantie.fige;
    const SelectionEnCours copie_fenetre{.x = s.x, .y = s.y, .largeur = s.largeur, .hauteur = s.hauteur};
    {
        auto selection = etat.selection.verrouiller();
        if (!selection) {
            selection.reset();
            oublier_selection(app);
            return Erreur(ETAT_CAPTURES_INCOHERENT);
        }
        **selection = std::move(s);
    }
    // The grab and the window's page load side by side; the page's first
    // requests wait for the picture rather than for the whole opening.
    auto prise = app.runtime().bloquant([&app, x = ecran->x, y = ecran->y] { return figer_ecran(app, x, y); });
    auto construite = construire_fenetre(app, copie_fenetre);
    auto contenu = prise.get();
    if (contenu) garantie.fige->fournir(std::move(*contenu));
    if (!contenu) {
        defaire(app);
        return Erreur(contenu.error());
    }
    if (!construite) {
        defaire(app);
        return construite;
    }
    return {};
}

void lancer_capture(Application& app, ModeSelection mode, std::optional<uint64_t> fenetre) {
    app.runtime().lancer([&app, mode, fenetre] {
        if (auto r = ouvrir_selection(app, mode, fenetre); !r) signaler_erreur_capture(app, r.error());
    });
}

}  // namespace pixomare
