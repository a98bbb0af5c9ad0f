/*
 * Sets up the program's states in the order the rest of the code relies on. preparer_application
 * opens the data folder and database and registers AppState first, since choosing the captures
 * folder reads and writes settings through it. It then sorts out leftovers from interrupted
 * captures, registers the other states, builds the pill and the menu when the platform has them,
 * and closes registration with fermer before the workers start. Failures up to the menu return at
 * once; the captures folder and the cleanup only print to the error stream.
 */
#include "application/preparation.hpp"

#include <cstdio>

#include "contexte/app_state.hpp"
#include "application/maj/maj.hpp"
#include "application/menu/menu_notification.hpp"
#include "application/menu/services_menu.hpp"
#include "application/schema.hpp"
#include "contexte/reglages.hpp"
#include "application/taches_demarrage.hpp"
#include "captures/captures_inachevees.hpp"
#include "captures/etat_captures.hpp"
#include "captures/lecture_texte.hpp"
#include "captures/raccourcis.hpp"
#include "compagnons/etat_epingles.hpp"
#include "compagnons/etat_vignettes.hpp"
#include "compagnons/pastille.hpp"
#include "video/etat_video.hpp"

namespace pixomare {
namespace {

std::filesystem::path dossier_captures_par_defaut(Application& app, bool dev) {
    const auto& donnees = app.etat<AppState>().dossier_donnees;
    // In development the captures always stay inside the data folder; otherwise they go to a
    // "Pixomare" folder under the pictures folder, with the data folder as the fallback when the
    // platform gives none.
    if (dev) return donnees / "captures";
    if (auto images = app.dossiers().images()) return *images / "Pixomare";
    return donnees / "captures";
}

// The folder is neither created nor granted here: its first use does that.
std::filesystem::path choisir_dossier_captures(Application& app, bool dev) {
    const auto defaut = dossier_captures_par_defaut(app, dev);
    auto lire = [&]() -> Resultat<std::filesystem::path> {
        // A stored non-empty path wins; an empty one means no choice has been made yet.
        const std::string v = PIX_ESSAYER(lire_reglage(app, "dossier_captures"));
        if (!v.empty()) return std::filesystem::path(v);
        // Outside development the default is written back so later runs read it as the stored
        // choice; a failed write, like a failed read, ends in the default below.
        if (!dev) PIX_VERIFIER(ecrire_reglage(app, "dossier_captures", defaut.string()));
        return defaut;
    };
    const auto choisi = lire();
    if (!choisi) {
        std::fprintf(stderr, "dossier des captures non lu : %s\n", choisi.error().c_str());
        return defaut;
    }
    return *choisi;
}

// Before any writer exists: what a crash left half-stored is sorted out.
void ranger_au_demarrage(Application& app, const std::filesystem::path& dossier) {
    auto base = app.etat<AppState>().base.verrouiller();
    // When the lock cannot be taken the cleanup is skipped and start-up goes on.
    if (!base) return;
    const auto bilan = ranger_captures_inachevees(**base, dossier);
    if (!bilan) {
        std::fprintf(stderr, "captures inachevées non rangées : %s\n", bilan.error().c_str());
        return;
    }
    if (!bilan->mises_a_la_corbeille.empty())
        std::fprintf(stderr, "%zu fichier(s) d'une capture inachevée mis à la corbeille de %s\n",
                     bilan->mises_a_la_corbeille.size(), dossier.c_str());
    // A whole folder gone (an unplugged disk) would flood the stream.
    constexpr std::size_t MAX_LIGNES = 20;
    // Example: with 25 missing files, the first 20 are printed, then "… et 5 autre(s) fichier(s)
    // de capture manquant(s)".
    for (std::size_t i = 0; i < bilan->manquants.size() && i < MAX_LIGNES; ++i)
        std::fprintf(stderr, "%s\n", bilan->manquants[i].c_str());
    if (bilan->manquants.size() > MAX_LIGNES)
        std::fprintf(stderr, "… et %zu autre(s) fichier(s) de capture manquant(s)\n",
                     bilan->manquants.size() - MAX_LIGNES);
    for (const auto& ligne : bilan->echecs) std::fprintf(stderr, "%s\n", ligne.c_str());
}

}  // namespace

Resultat<void> preparer_application(bool dev, Application& app) {
    const auto dossier = PIX_ESSAYER(preparer_dossier_donnees(app.dossiers(), app.contexte().identifiant));
    auto ouverte = PIX_ESSAYER(ouvrir_base(dossier));
    PIX_VERIFIER(poser_schema(ouverte.base));
    app.etats().enregistrer<AppState>(ouverte.dossier_donnees, std::move(ouverte.base), dev);

    auto& captures = app.etats().enregistrer<EtatCaptures>();
    const auto dossier_captures = choisir_dossier_captures(app, dev);
    // The folder's guard ends with this statement, before the cleanup takes the base lock, so the
    // two locks are never held together here.
    if (auto g = captures.dossier.verrouiller()) **g = dossier_captures;
    ranger_au_demarrage(app, dossier_captures);

    app.etats().enregistrer<EtatEpingles>();
    app.etats().enregistrer<EtatVideo>();
    app.etats().enregistrer<EtatPastille>();
    app.etats().enregistrer<EtatVignettes>();
    enregistrer_etat_majs(app);

    // Without windows there is no pill, and a second launch gets no handler.
    if (app.fenetres()) {
        if (auto r = construire_pastille(app, moniteurs_pastille(app)); !r) return r;
        app.definir_sur_seconde_instance([&app] { montrer_pastille(app); });
    }
    if (app.menus()) PIX_VERIFIER(construire_zone_notification(app));

    // The workers started from here look states up from their own threads:
    // the text reader's channel is the last state registered.
    preparer_lecture_texte(app, [&app] {
        // The text reader is given a check of whether a video recording is in the lance phase.
        return phase_video(*app.etat<EtatVideo>().enregistrement.verrouiller_malgre_poison()) == PhaseVideo::lance;
    });
    // A shortcut starts a capture the same way the menu does, with no target window; its mode is
    // passed as its int value through menu_lancer_capture.
    preparer_raccourcis(app, [&app](ModeSelection mode) { menu_lancer_capture(app, static_cast<int>(mode), 0); });
    // fermer comes after the last registration and before the tasks below start.
    app.etats().fermer();
    // The shortcuts come after the update thread and start the text reader.
    demarrer_taches_maj_et_demarrage(app, dev, [&app] { enregistrer_raccourcis_demarrage(app); });
    return {};
}

}  // namespace pixomare
