/*
 * Entry points that keep the thumbnail stack in step with captures as they are saved, edited and
 * deleted. Each returns at once and queues its work on the blocking pool. There the entries change
 * under their lock, placer_vignettes re-places the window, and failures are written to stderr as
 * "vignettes : ...". Programs set up without EtatVignettes skip all of this.
 */
#include "compagnons/vignettes.hpp"

#include <cstdio>

#include "contexte/application.hpp"
#include "compagnons/etat_vignettes.hpp"
#include "compagnons/pastille.hpp"
#include "compagnons/placement_vignettes.hpp"

namespace pixomare {
namespace {

void signaler(const std::string& e) { std::fprintf(stderr, "vignettes : %s\n", e.c_str()); }

void placer_ou_signaler(Application& app) {
    if (auto r = placer_vignettes(app); !r) signaler(r.error());
}

// A program set up without the stack (tools, partial set-ups) stores
// captures all the same.
bool sans_pile(Application& app) { return app.etats().essayer<EtatVignettes>() == nullptr; }

}  // namespace

void empiler_capture_vignettes(Application& app, Capture capture) {
    // With the stack turned off, nothing is pushed and the pill is not brought back.
    if (!lire_vignettes_actives(app)) return;
    bool empilee = false;
    if (auto entrees = app.etat<EtatVignettes>().entrees.verrouiller()) {
        empiler_entree(**entrees, std::move(capture));
        empilee = true;
    }
    // The stack is placed only when the entry went in; a lock failure is logged instead.
    if (empilee)
        placer_ou_signaler(app);
    else
        signaler(PILE_INCOHERENTE);
    // A new capture always brings the pill back, which places the stack again.
    app.runtime().sur_main([&app] { montrer_pastille(app); });
}

void pousser_vignette(Application& app, Capture capture) {
    // Checked on the calling thread, so programs without the stack queue nothing.
    if (sans_pile(app)) return;
    app.runtime().deposer_bloquant(
        [&app, c = std::move(capture)]() mutable { empiler_capture_vignettes(app, std::move(c)); });
}

void retirer_vignette_supprimee(Application& app, int64_t id) {
    if (sans_pile(app)) return;
    app.runtime().deposer_bloquant([&app, id] {
        if (auto entrees = app.etat<EtatVignettes>().entrees.verrouiller())
            retirer_entrees(**entrees, id);
        else
            return signaler(PILE_INCOHERENTE);
        placer_ou_signaler(app);
    });
}

void rafraichir_vignette_modifiee(Application& app, Capture capture) {
    if (sans_pile(app)) return;
    app.runtime().deposer_bloquant([&app, c = std::move(capture)]() mutable {
        auto& etat = app.etat<EtatVignettes>();
        {
            auto entrees = etat.entrees.verrouiller();
            // First pass: leave at once, without placing, when the lock fails or no card has this
            // id.
            if (!entrees ||
                std::ranges::find((*entrees)->begin(), (*entrees)->end(), c.id, &Capture::id) == (*entrees)->end())
                return;
        }
        {
            auto entrees = etat.entrees.verrouiller();
            // The lock is taken afresh for the second pass; failing now is logged as inconsistent.
            if (!entrees) return signaler(PILE_INCOHERENTE);
            // Gone meanwhile: the card was closed or deleted, nothing to refresh.
            if (!remplacer_entree(**entrees, std::move(c))) return;
        }
        placer_ou_signaler(app);
    });
}

void ouvrir_vignettes_si_actives(Application& app) {
    if (!lire_vignettes_actives(app)) return;
    if (auto r = ouvrir_fenetre_vignettes(app); !r) signaler(r.error());
}

void preparer_fenetre_vignettes(Application& app) {
    if (sans_pile(app)) return;
    // A missing window manager counts as an existing window, so nothing is queued.
    const bool existe = app.runtime().sur_main([&app] {
        Fenetres* f = app.fenetres();
        return !f || f->existe(LABEL_VIGNETTES);
    });
    if (existe) return;
    // Whether the stack is on is read on the blocking pool, not on the calling thread.
    app.runtime().deposer_bloquant([&app] { ouvrir_vignettes_si_actives(app); });
}

}  // namespace pixomare
