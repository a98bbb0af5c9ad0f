/*
 * Runs the delayed whole-screen capture. lancer_capture_differee checks the delay, claims a new
 * generation in the shared differee state under its lock, and starts a task running
 * decompter_capture_differee. Each second the task writes the remaining count and bumps version,
 * and publier_reste sends it out. A cancel clears en_cours, and the task stops at its next check
 * because it only continues while en_cours equals its own generation. This lets a countdown
 * started after a cancel coexist with the old task still sleeping. At zero the task clears the
 * state and calls lancer_ecran_entier.
 */
#include "captures/differe.hpp"

#include <thread>

#include "contexte/application.hpp"
#include "captures/avis_captures.hpp"
#include "captures/ecran_entier.hpp"
#include "captures/etat_captures.hpp"
#include "captures/signaux.hpp"

namespace pixomare {
namespace {

// Sends what lock 2 says the pages should show. The event leaves after the
// lock is released, so a cancel or a step of another countdown may send
// its own value in between and be overtaken by ours: send again the
// current value until the one sent last is still current.
void publier_reste(Application& app) {
    auto& differee = app.etat<EtatCaptures>().differee;
    std::optional<uint32_t> reste;
    uint64_t version = 0;
    {
        auto g = differee.verrouiller();
        if (!g) return;
        reste = (*g)->affiche;
        version = (*g)->version;
    }
    // Example: version 4 is read and sent, and meanwhile a cancel sets version 5 and sends its own
    // value; if our send arrives last, the check sees 5 differ from 4 and sends the cancel's value
    // again.
    for (;;) {
        emettre_differe(app, reste);
        auto g = differee.verrouiller();
        if (!g || (*g)->version == version) return;
        reste = (*g)->affiche;
        version = (*g)->version;
    }
}

// The wait goes through attendre_bloquant. A registered HorlogeDiffere with an attendre function
// replaces the real sleep and receives the one-second duration.
void attendre_une_seconde(Application& app) {
    const auto seconde = std::chrono::milliseconds(1000);
    auto* horloge = app.etats().essayer<HorlogeDiffere>();
    (void)app.runtime().attendre_bloquant([horloge, seconde]() -> Resultat<void> {
        if (horloge && horloge->attendre)
            horloge->attendre(seconde);
        else
            std::this_thread::sleep_for(seconde);
        return {};
    });
}

}  // namespace

// The item ids differe-3, differe-5 and differe-10 match the only delays lancer_capture_differee
// accepts.
ElementMenu menu_ecran_entier_differe() {
    std::vector<ElementMenu> delais;
    for (int n : {3, 5, 10})
        delais.push_back(ElementMenu::action("differe-" + std::to_string(n), std::to_string(n) + " secondes"));
    return ElementMenu::sous_menu("differe", "Écran entier dans…", std::move(delais));
}

void emettre_differe(Application& app, std::optional<uint32_t> reste) {
    // A null payload tells the pages that no countdown is running.
    app.evenements().emettre("captures://differe", reste ? JsonOrdonne(*reste) : JsonOrdonne(nullptr));
    app.avis().envoyer(AvisDiffere{reste});
}

Resultat<void> lancer_capture_differee(Application& app, uint32_t secondes) {
    if (secondes != 3 && secondes != 5 && secondes != 10)
        return Erreur("Délai de " + std::to_string(secondes) + " s refusé : 3, 5 ou 10 s seulement.");
    uint64_t generation = 0;
    {
        auto g = app.etat<EtatCaptures>().differee.verrouiller();
        if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
        // A running countdown makes this call fail without touching the counter.
        if ((*g)->en_cours) return Erreur("Une capture différée est déjà en cours.");
        // The counter only grows, so each launch gets a generation never used before, and en_cours
        // takes that same value.
        generation = ++(*g)->compteur;
        (*g)->en_cours = generation;
    }
    app.runtime().lancer([&app, secondes, generation] {
        // Fin calls horloge->fini when the lambda ends, including an early return from the
        // countdown, so a test learns that the task has finished whichever way it ended.
        struct Fin {
            HorlogeDiffere* horloge;
            ~Fin() {
                if (horloge && horloge->fini) horloge->fini();
            }
        } fin{app.etats().essayer<HorlogeDiffere>()};
        decompter_capture_differee(app, secondes, generation);
    });
    return {};
}

void differer_depuis_menu(Application& app, uint32_t secondes) {
    if (auto r = lancer_capture_differee(app, secondes); !r) signaler_erreur_capture(app, r.error());
}

void annuler_capture_differee(Application& app) {
    bool annulee = false;
    {
        auto g = app.etat<EtatCaptures>().differee.verrouiller();
        if (!g) return;
        // Takes en_cours and leaves it empty. Only an actual cancel bumps the version and
        // publishes, so cancelling with nothing running sends nothing.
        annulee = std::exchange((*g)->en_cours, std::nullopt).has_value();
        if (annulee) {
            (*g)->affiche = std::nullopt;
            ++(*g)->version;
        }
    }
    if (annulee) publier_reste(app);
}

void decompter_capture_differee(Application& app, uint32_t secondes, uint64_t generation) {
    auto& differee = app.etat<EtatCaptures>().differee;
    // With secondes = 3 it shows 3, then 2, then 1, each followed by a one-second wait, and the
    // generation is checked before each step.
    for (uint32_t reste = secondes; reste >= 1; --reste) {
        {
            auto g = differee.verrouiller();
            if (!g || (*g)->en_cours != generation) return;
            (*g)->affiche = reste;
            ++(*g)->version;
        }
        publier_reste(app);
        attendre_une_seconde(app);
    }
    {
        auto g = differee.verrouiller();
        // This check runs again after the last wait, so a cancel during the final second prevents
        // the capture.
        if (!g || (*g)->en_cours != generation) return;
        (*g)->en_cours = std::nullopt;
        (*g)->affiche = std::nullopt;
        ++(*g)->version;
    }
    publier_reste(app);
    // The capture starts only after the state is cleared and published, so a new countdown can
    // already be launched while it runs.
    if (auto r = lancer_ecran_entier(app); !r) signaler_erreur_capture(app, r.error());
}

}  // namespace pixomare
