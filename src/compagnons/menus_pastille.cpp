/*
 * Commands of the pill's popup menus: the delayed-capture menu and the Filmer menu. Filmer opens
 * the video selection directly unless readable scenes exist and no recording is under way. In that
 * case it notes the foreground window and pops a menu of scenes. `prendre_premier_plan` consumes
 * that note at most once, falling back to the live foreground window when the note is absent or
 * stale.
 */
#include "compagnons/menus_pastille.hpp"

#include <algorithm>

#include "contexte/application.hpp"
#include "captures/differe.hpp"
#include "compagnons/pastille.hpp"
#include "video/scenes.hpp"

namespace pixomare {
namespace {

// Pops the menu at the pointer, over the pill. Main thread.
Resultat<void> ouvrir_menu_pastille(Application& app, std::vector<ElementMenu> menu) {
    // The menu vector moves into the main-thread job. A missing menu service becomes a failure.
    return app.runtime().sur_main([&app, menu = std::move(menu)]() mutable -> Resultat<void> {
        Menus* m = app.menus();
        if (!m) return Erreur(MENU_ABSENT);
        return m->afficher_menu(std::move(menu));
    });
}

bool pastille_presente(Application& app) {
    // Window existence is checked on the main thread, like the other window calls here.
    return app.runtime().sur_main([&app] {
        Fenetres* f = app.fenetres();
        return f && f->existe(LABEL_PASTILLE);
    });
}

Resultat<Reponse> pastille_menu_differe(Application& app, const Arguments&, const AppelCommande&) {
    // Fails before building any menu when the pill window is gone.
    if (!pastille_presente(app)) return Erreur(PASTILLE_INTROUVABLE);
    // The popup shows the submenu's items, as the notification area's does.
    ElementMenu differe = menu_ecran_entier_differe();
    if (auto r = ouvrir_menu_pastille(app, std::move(differe.enfants)); !r)
        return Erreur("Menu du différé impossible à ouvrir : " + r.error());
    return JsonOrdonne(nullptr);
}

PhaseVideo phase_actuelle(Application& app) {
    auto* video = app.etats().essayer<EtatVideo>();
    // No registered video state means nothing is recording.
    if (!video) return PhaseVideo::aucun;
    // A poisoned lock still tells the phase: the recording must be stopped
    // rather than hidden behind a menu.
    return phase_video(*video->enregistrement.verrouiller_malgre_poison());
}

void noter_premier_plan(Application& app) {
    // The foreground window is read before any lock. A missing pill state or a poisoned note skips
    // the record silently.
    const uint64_t fenetre = app.ecran().fenetre_premier_plan();
    if (auto* pastille = app.etats().essayer<EtatPastille>())
        if (auto note = pastille->premier_plan.verrouiller())
            **note = PremierPlanMenu{fenetre, std::chrono::steady_clock::now()};
}

Resultat<Reponse> pastille_filmer(Application& app, const Arguments&, const AppelCommande&,
                                  const OuvrirSelectionVideo& ouvrir) {
    // Scenes are read on the blocking pool before the decision, so the choice sees the current
    // list.
    const auto liste = PIX_ESSAYER(app.runtime().attendre_bloquant([&app] { return lire_scenes(app); }));
    if (decider_filmer(liste.lisibles.empty(), phase_actuelle(app)) == ActionFilmer::selection) {
        PIX_VERIFIER(ouvrir(app));
        return JsonOrdonne(nullptr);
    }
    if (!pastille_presente(app)) return Erreur(PASTILLE_INTROUVABLE);
    std::vector<ElementMenu> items = construire_menu_filmer(liste.lisibles);
    // Noted before the popup: the pill never takes the focus, so the window
    // in front is still the one the user was working in.
    noter_premier_plan(app);
    // The "Filmer" submenu pops as its items, like the delay menu.
    if (auto r = ouvrir_menu_pastille(app, std::move(items)); !r)
        return Erreur("Menu « Filmer » impossible à ouvrir : " + r.error());
    return JsonOrdonne(nullptr);
}

Resultat<Reponse> pastille_menu_filmer_lu(Application&, const Arguments& args, const AppelCommande&) {
    // A present `noms` that is not a list of strings gets the argument error; every other call
    // answers `RESERVE_AU_PARCOURS`.
    const auto noms = PIX_ESSAYER(args.valeur_optionnelle("noms"));
    if (noms) {
        const bool textes =
            noms->is_array() && std::all_of(noms->begin(), noms->end(), [](const Json& n) { return n.is_string(); });
        if (!textes) return Erreur(args.erreur("noms", "une liste de textes est attendue"));
    }
    return Erreur(RESERVE_AU_PARCOURS);
}

}  // namespace

bool note_premier_plan_valable(std::chrono::steady_clock::time_point moment,
                               std::chrono::steady_clock::time_point maintenant) {
    // A note dated after now counts as valid.
    if (maintenant < moment) return true;
    // The elapsed time is truncated to whole seconds, so 2.9 s compares as 2 s.
    return std::chrono::duration_cast<std::chrono::seconds>(maintenant - moment) < DUREE_NOTE_PREMIER_PLAN;
}

uint64_t prendre_premier_plan(Verrou<PremierPlanMenu>& note, std::chrono::steady_clock::time_point maintenant,
                              const std::function<uint64_t()>& premier_plan_actuel) {
    std::optional<uint64_t> notee;
    if (auto g = note.verrouiller()) {
        // The moment is cleared whether or not it is still valid, so a note serves at most once.
        const auto moment = std::exchange((*g)->moment, std::nullopt);
        if (moment && note_premier_plan_valable(*moment, maintenant)) notee = (*g)->fenetre;
    }
    // The live lookup runs after the lock is released.
    return notee ? *notee : premier_plan_actuel();
}

ActionFilmer decider_filmer(bool scenes_vides, PhaseVideo phase) {
    // A recording in any phase, or no readable scene, leads to the selection instead of the menu.
    if (scenes_vides || phase != PhaseVideo::aucun) return ActionFilmer::selection;
    return ActionFilmer::menu;
}

void enregistrer_commandes_menus_pastille(Aiguilleur& aiguilleur, OuvrirSelectionVideo ouvrir_selection_video) {
    aiguilleur.enregistrer("pastille_menu_differe", pastille_menu_differe);
    // The selection opener is moved into the registered lambda, which keeps it for as long as the
    // command stays registered.
    aiguilleur.enregistrer("pastille_filmer", [ouvrir = std::move(ouvrir_selection_video)](
                                                  Application& app, const Arguments& a, const AppelCommande& c) {
        return pastille_filmer(app, a, c, ouvrir);
    });
    aiguilleur.enregistrer("pastille_menu_filmer_lu", pastille_menu_filmer_lu);
}

}  // namespace pixomare
