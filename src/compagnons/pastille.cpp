/*
 * Builds, shows, hides and resizes the always-on-top pill window, and keeps its screen place in
 * the settings store. Each move reported by the window watcher re-places the thumbnail stack and
 * hands the new "x,y" text to garder_position_pastille. That function merges bursts of moves into
 * one writing job on the blocking pool, coordinated through the place lock in EtatPastille. The
 * four registered commands hide the pill, show it, report whether it is contracted and toggle that
 * width. A resize runs on the main thread and pulls x back into the monitor's work area before the
 * setting is written.
 */
#include "compagnons/pastille.hpp"

#include <cstdio>
#include <utility>

#include "contexte/application.hpp"
#include "contexte/instance.hpp"
#include "contexte/reglages.hpp"
#include "compagnons/placement_vignettes.hpp"

namespace pixomare {
namespace {

// On failure the error goes to stderr and false is returned, so the writing loop leaves stockee as
// it was and the same text can be written again later.
bool enregistrer_position_pastille(Application& app, const std::string& texte) {
    const auto r = ecrire_reglage(app, "pastille_position", texte);
    if (!r) std::fprintf(stderr, "position de la pastille non écrite : %s\n", r.error().c_str());
    return r.has_value();
}

// The one writing job: stores the newest waiting place until none waits.
void ecrire_position_en_attente(Application& app) {
    auto& place = app.etat<EtatPastille>().place;
    // Each pass takes the waiting text under the lock and writes it with the lock released, so
    // moves keep landing in en_attente while the database is busy.
    for (;;) {
        std::string texte;
        {
            auto p = place.verrouiller();
            // When the lock cannot be taken the job ends; garder_position_pastille returns early
            // in the same case.
            if (!p) return;
            // The flag is cleared under the same lock that guards en_attente, so a move arriving
            // after this check queues a fresh job instead of waiting on one that is ending.
            if (!(*p)->en_attente) {
                (*p)->ecriture_en_cours = false;
                return;
            }
            texte = *std::exchange((*p)->en_attente, std::nullopt);
            // Text equal to the stored place is dropped without a write, for example when the pill
            // is dragged away and back to "120,40" before the job reaches it.
            if (texte == (*p)->stockee) continue;
        }
        // After a failed write the loop moves on to whatever place waits next; the failed text is
        // not retried by itself.
        if (!enregistrer_position_pastille(app, texte)) continue;
        // stockee changes only after a successful write, with the lock taken again.
        if (auto p = place.verrouiller()) (*p)->stockee = std::move(texte);
    }
}

void garder_position_pastille(Application& app, std::string texte) {
    {
        auto p = app.etat<EtatPastille>().place.verrouiller();
        if (!p) return;
        (*p)->en_attente = std::move(texte);
        // Only the call that turns ecriture_en_cours from false to true queues a job; later calls
        // just replace en_attente, which the running job picks up.
        if (std::exchange((*p)->ecriture_en_cours, true)) return;
    }
    // The job holds app by reference, so the Application must outlive the blocking pool's queued
    // work.
    app.runtime().deposer_bloquant([&app] { ecrire_position_en_attente(app); });
}

// The pill's physical size is its logical size times the windows' own
// scale, whatever the desktop's resources announce.
void a_l_echelle_des_fenetres(std::vector<ZoneMoniteur>& moniteurs, const Fenetres& f) {
    // Replaces each monitor's own scale with the windows' scale. At a window scale of 1.5, a
    // 500-wide pill then counts as 750 physical pixels in every placement computation.
    for (auto& m : moniteurs) m.echelle = f.echelle();
}

Resultat<Reponse> pastille_ranger(Application& app, const Arguments&, const AppelCommande&) {
    Fenetres* f = app.fenetres();
    // Fails when there is no window manager or no pill, before the rangee flag changes.
    if (!f || !f->existe(LABEL_PASTILLE)) return Erreur(PASTILLE_INTROUVABLE);
    app.etat<EtatPastille>().rangee = true;
    (void)f->cacher(LABEL_PASTILLE);
    // With rangee set and the stack tied to the pill, calculer_pile returns no frame, so the stack
    // window gets hidden.
    replacer_vignettes(app);
    return JsonOrdonne(nullptr);
}

Resultat<Reponse> pastille_montrer(Application& app, const Arguments&, const AppelCommande&) {
    montrer_pastille(app);
    return JsonOrdonne(nullptr);
}

Resultat<Reponse> pastille_contractee(Application& app, const Arguments&, const AppelCommande&) {
    return JsonOrdonne(lire_pastille_contractee(app));
}

Resultat<Reponse> pastille_contracter(Application& app, const Arguments& args, const AppelCommande&) {
    // An error reading the contractee argument is returned at once, before the window changes.
    const bool contractee = PIX_ESSAYER(args.booleen("contractee"));
    const double largeur = contractee ? LARGEUR_PASTILLE_CONTRACTEE : LARGEUR_PASTILLE;
    // Asked here, on the task: the display server's answers never hold up the main thread.
    PIX_VERIFIER(
        app.runtime().sur_main([&app, largeur, moniteurs = moniteurs_pastille(app)]() mutable -> Resultat<void> {
            Fenetres* f = app.fenetres();
            if (!f || !f->existe(LABEL_PASTILLE)) return Erreur(PASTILLE_INTROUVABLE);
            a_l_echelle_des_fenetres(moniteurs, *f);
            if (auto r = f->redimensionner(LABEL_PASTILLE, largeur, HAUTEUR_PASTILLE); !r)
                return Erreur("Pastille impossible à redimensionner : " + r.error());
            const auto g = PIX_ESSAYER(f->geometrie(LABEL_PASTILLE));
            // Widening can push the right edge past the work area. With a work area from 0 to 1920
            // at scale 1 and x = 1600, a 500-wide pill moves to min(1600, 1920 - 500) = 1420.
            const int32_t x = x_dans_zone_de_travail(moniteurs, g.x, g.y, largeur);
            // placer is called only when the clamp changed x.
            if (x != g.x) PIX_VERIFIER(f->placer(LABEL_PASTILLE, x, g.y));
            return {};
        }));
    // The setting is written only after the main-thread resize succeeded.
    PIX_VERIFIER(ecrire_reglage(app, "pastille_contractee", contractee ? "1" : "0"));
    return JsonOrdonne(nullptr);
}

}  // namespace

bool lire_pastille_contractee(Application& app) {
    const auto v = lire_reglage(app, "pastille_contractee");
    // A missing setting, or any value other than "1", reads as not contracted.
    return v && *v == "1";
}

Resultat<void> construire_pastille(Application& app, std::vector<ZoneMoniteur> moniteurs) {
    Fenetres* f = app.fenetres();
    if (!f) return Erreur("Aucun gestionnaire de fenêtres.");
    a_l_echelle_des_fenetres(moniteurs, *f);
    std::string enregistree;
    // With no saved setting, enregistree stays empty; lire_position_pastille rejects that, so
    // position_initiale_pastille centres the pill.
    if (auto v = lire_reglage(app, "pastille_position")) enregistree = *v;
    // Seeding stockee with the text just read means a first move back to that same place needs no
    // write.
    if (auto p = app.etat<EtatPastille>().place.verrouiller()) (*p)->stockee = enregistree;
    OptionsFenetre o;
    o.label = LABEL_PASTILLE;
    o.page = "pastille.html";
    o.titre = "Pixomare";
    o.largeur = lire_pastille_contractee(app) ? LARGEUR_PASTILLE_CONTRACTEE : LARGEUR_PASTILLE;
    o.hauteur = HAUTEUR_PASTILLE;
    o.redimensionnable = false;
    // The window is created hidden and shown only at the end, once the move watcher is installed.
    o.visible = false;
    o.transparente = true;
    o.decoree = false;
    o.au_dessus = true;
    o.focalisable = false;
    o.dans_barre_taches = false;
    o.ombre = false;
    // Half of the 56 height, so the ends are fully round.
    o.arrondi = HAUTEUR_PASTILLE / 2;
    o.exclue_des_captures = exclure_des_captures(app.environnement());
    o.position = position_initiale_pastille(moniteurs, enregistree);
    PIX_VERIFIER(f->creer(o));
    // The watcher keeps app by reference for as long as the window reports events.
    f->surveiller(LABEL_PASTILLE, [&app](EvenementFenetre e) { surveiller_pastille(app, e); });
    PIX_VERIFIER(f->montrer_sans_focus(LABEL_PASTILLE));
    return {};
}

void afficher_dessus(Fenetres& fenetres, std::string_view label) {
    (void)fenetres.mettre_au_dessus(label, true);
    (void)fenetres.montrer_sans_focus(label);
}

void montrer_pastille(Application& app) {
    Fenetres* f = app.fenetres();
    if (!f || !f->existe(LABEL_PASTILLE)) return;
    // Clears the put-away flag before showing, so the re-placement below anchors the stack to the
    // pill again.
    app.etat<EtatPastille>().rangee = false;
    afficher_dessus(*f, LABEL_PASTILLE);
    replacer_vignettes(app);
}

void surveiller_pastille(Application& app, EvenementFenetre evenement) {
    // Only moves are handled; every other window event is ignored.
    if (evenement != EvenementFenetre::deplacee) return;
    Fenetres* f = app.fenetres();
    if (!f) return;
    const auto g = f->geometrie(LABEL_PASTILLE);
    if (!g) return;
    replacer_vignettes(app);
    // The stack is re-placed first, then the new place is queued; the database write itself
    // happens on the blocking pool.
    garder_position_pastille(app, ecrire_position_pastille(g->x, g->y));
}

void enregistrer_commandes_pastille(Aiguilleur& aiguilleur) {
    aiguilleur.enregistrer("pastille_ranger", pastille_ranger);
    aiguilleur.enregistrer("pastille_montrer", pastille_montrer);
    aiguilleur.enregistrer("pastille_contractee", pastille_contractee);
    aiguilleur.enregistrer("pastille_contracter", pastille_contracter);
}

}  // namespace pixomare
