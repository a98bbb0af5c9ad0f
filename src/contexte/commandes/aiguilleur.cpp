/*
 * Holds the fixed table of command names the pages may call, each flagged synchronous or not, and
 * routes each call to the body a module registered for it. The constructor fills the table from
 * NOMS with empty bodies, and enregistrer only fills entries that already exist. aiguiller gives
 * each handled call its rank, then either runs it at once or hands it to the runtime as a task.
 * Both paths go through executer_et_repondre, so every handled call is answered exactly once, even
 * when its body throws.
 */
#include "contexte/commandes/aiguilleur.hpp"

#include <memory>
#include <stdexcept>

#include "contexte/application.hpp"

namespace pixomare {
namespace {

// true marks the commands run on the caller's thread inside aiguiller; the table keys are views
// into these literals, which live as long as the program.
constexpr NomCommande NOMS[] = {
    {"pixomare_instance", true},
    {"pixomare_quitter", true},
    {"principale_ouvrir", false},
    {"principale_modifier", false},
    {"demarrage_lire", false},
    {"demarrage_regler", false},
    {"maj_etat", false},
    {"maj_rechercher", false},
    {"maj_installer", false},
    {"captures_modifier", false},
    {"captures_lister", false},
    {"captures_renommer", false},
    {"captures_noter", false},
    {"captures_supprimer", false},
    {"captures_copier", false},
    {"captures_copier_plusieurs", false},
    {"captures_montrer", false},
    {"captures_menu", false},
    {"captures_dossier", false},
    {"captures_ouvrir_dossier", false},
    {"captures_choisir_dossier", false},
    {"captures_deplacer_dossier", false},
    {"captures_selection_texte", false},
    {"captures_copier_texte", false},
    {"captures_ouvrir_selection", false},
    {"captures_ouvrir_selection_texte", false},
    {"captures_ouvrir_selection_video", false},
    {"captures_selection_infos", false},
    {"captures_selection_prete", false},
    {"captures_selection_fenetres", false},
    {"captures_selection_loupe", false},
    {"captures_selection_curseur", false},
    {"captures_selection_prendre", false},
    {"captures_selection_garder", false},
    {"captures_selection_enregistrer", false},
    {"captures_selection_ecran_entier", false},
    {"captures_selection_jeter", false},
    {"captures_selection_annuler", false},
    {"captures_selection_defiler", false},
    {"captures_selection_arreter", true},
    {"captures_ecran_entier", false},
    {"captures_differer", false},
    {"captures_differe_annuler", false},
    {"captures_copier_couleur", false},
    {"captures_etat_raccourci", false},
    {"captures_suspendre_raccourci", false},
    {"captures_regler_raccourci", false},
    {"captures_sonde_souris", false},
    {"pastille_ranger", true},
    {"pastille_montrer", true},
    {"pastille_contractee", false},
    {"pastille_contracter", false},
    {"pastille_menu_differe", false},
    {"pastille_filmer", false},
    {"pastille_menu_filmer_lu", false},
    {"vignettes_lister", false},
    {"vignette_fermer", false},
    {"vignettes_tout_fermer", false},
    {"vignette_glisser", false},
    {"vignettes_actives", false},
    {"vignettes_activer", false},
    {"vignettes_avec_pastille", false},
    {"vignettes_ranger_avec_pastille", false},
    {"epingle_ouvrir", false},
    {"epingle_infos", false},
    {"epingle_taille", false},
    {"epingle_copier", false},
    {"epingle_menu", false},
    {"epingle_fermer", false},
    {"video_demarrer", false},
    {"video_arreter", false},
    {"video_abandonner", false},
    {"video_pauser", false},
    {"video_effet", false},
    {"video_outil", false},
    {"video_dessin", false},
    {"video_etat", false},
    {"video_reglages", false},
    {"video_regler", false},
    {"video_dossier", false},
    {"video_ouvrir_dossier", false},
    {"video_gif", false},
    {"video_ecrans", false},
    {"video_sonde_viser", false},
    {"video_scenes", false},
    {"video_scene_enregistrer", false},
    {"video_scene_renommer", false},
    {"video_scene_supprimer", false},
    {"video_scene_appliquer", false},
    {"video_lancer", false},
    {"video_peripheriques", false},
    {"video_bulle_config", false},
    {"video_bulle_cameras", false},
    {"video_bulle_perdue", false},
    {"video_bulle_deplacer", false},
};
// Keeps the list in step with the 95 the header announces: adding or removing a name without
// changing this count fails the build.
static_assert(std::size(NOMS) == 95);

// A throw is answered like any failure, so the page always has its one answer.
void executer_et_repondre(Application& app, const CorpsCommande& corps, AppelCommande& appel) {
    // Resultat needs some initial value; every path below replaces it before the reply.
    Resultat<Reponse> r = Erreur("");
    try {
        // Arguments only views the call's name and arguments, so it is built inside the call;
        // anything it or the body throws is caught below.
        const Arguments args(appel.nom, appel.arguments);
        r = corps(app, args, appel);
    } catch (...) {
        // The exception's text becomes the error the page reads, instead of leaving the call
        // unanswered.
        r = Erreur(texte_interruption(std::current_exception()));
    }
    appel.repondre(std::move(r));
}

}  // namespace

std::span<const NomCommande> noms_commandes() { return NOMS; }

std::string texte_commande_absente(std::string_view nom) {
    return "La commande " + std::string(nom) + " n'est pas disponible dans cette version.";
}

Aiguilleur::Aiguilleur() {
    // Every name starts without a body, so aiguiller reports it not handled until a module
    // registers one.
    for (const auto& n : NOMS) m_table.emplace(n.nom, Entree{n.synchrone, nullptr});
}

void Aiguilleur::enregistrer(std::string_view nom, CorpsCommande corps) {
    auto it = m_table.find(nom);
    // Registration never adds names, so the set of keys stays the one built by the constructor.
    if (it == m_table.end()) throw std::logic_error("commande inconnue : " + std::string(nom));
    // Registering the same name again replaces the earlier body.
    it->second.corps = std::move(corps);
}

bool Aiguilleur::est_synchrone(std::string_view nom) const {
    auto it = m_table.find(nom);
    // Unknown names count as asynchronous.
    return it != m_table.end() && it->second.synchrone;
}

bool Aiguilleur::aiguiller(Application& app, AppelCommande appel) const {
    auto it = m_table.find(appel.nom);
    // Nothing is answered here; the host replies with texte_commande_absente.
    if (it == m_table.end() || !it->second.corps) return false;
    const Entree& entree = it->second;
    // Only handled calls take a rank, so the first handled call gets 1 and 0 stays free for calls
    // that bypass the dispatcher.
    appel.ordre = ++m_ordre;
    if (entree.synchrone) {
        // Answered before aiguiller returns, on the caller's thread.
        executer_et_repondre(app, entree.corps, appel);
        return true;
    }
    // Shared so that a refused start can still answer.
    auto partage = std::make_shared<AppelCommande>(std::move(appel));
    // The body is copied into the task, so registering a new body later leaves an already queued
    // call unchanged.
    auto lance = app.runtime().essayer_lancer(
        [&app, corps = entree.corps, partage] { executer_et_repondre(app, corps, *partage); });
    // A refused task never runs, so the shared call is answered here with the refusal; true is
    // still returned because the call has its answer.
    if (!lance) partage->repondre(Erreur(std::move(lance).error()));
    return true;
}

}  // namespace pixomare
