/*
 * Handles the captures-folder commands: showing and opening the current folder, choosing a new one
 * and moving the captures there. Choosing and moving are two calls tied together by
 * EtatCaptures::dossier_choisi, read and written only under its lock. choisir_nouveau_dossier asks
 * for a folder, checks it with examiner, and remembers it only when the check passes.
 * deplacer_dossier then accepts only a target whose text equals that remembered choice, and clears
 * it after the move.
 */
#include "captures/commandes_dossier.hpp"

#include <future>
#include <memory>

#include "contexte/application.hpp"
#include "captures/capture.hpp"
#include "captures/deplacement_dossier.hpp"
#include "captures/dossier_captures.hpp"
#include "captures/etat_captures.hpp"
#include "captures/fichiers_dossier.hpp"

namespace pixomare {
namespace {

namespace fs = std::filesystem;

using Choisi = Resultat<std::optional<fs::path>>;

Resultat<void> retenir_choix(EtatCaptures& etat, std::optional<fs::path> choix) {
    auto g = etat.dossier_choisi.verrouiller();
    // A failed lock is reported as ETAT_CAPTURES_INCOHERENT and the choice is left as it was.
    if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
    **g = std::move(choix);
    return {};
}

Choisi demander_dossier(Application& app) {
    // Shared ownership keeps the promise alive for the dialog's callback, which sets it whenever
    // the user answers; get below blocks the calling thread until then.
    auto promesse = std::make_shared<std::promise<Choisi>>();
    auto futur = promesse->get_future();
    app.runtime().sur_main([&app, promesse] {
        std::optional<std::string> proprietaire;
        // The main window is given as the dialog's owner only when it exists; otherwise there is
        // none.
        if (auto* fenetres = app.fenetres(); fenetres && fenetres->existe("principale")) proprietaire = "principale";
        app.choix_dossier().choisir(TITRE_CHOIX_DOSSIER, proprietaire,
                                    [promesse](Choisi r) { promesse->set_value(std::move(r)); });
    });
    // The main thread stays free while the user looks for a folder.
    return futur.get();
}

Resultat<DossierPropose> examiner(Application& app, const fs::path& cible) {
    const auto actuel = PIX_ESSAYER(resoudre_dossier_captures(app));
    const auto fichiers = PIX_ESSAYER(lister_fichiers_dossier(actuel));
    // The target is checked against the current folder and its file list, and the reply carries
    // that list's size.
    PIX_VERIFIER(verifier_dossier_cible(actuel, cible, fichiers));
    return DossierPropose{cible, fichiers.size()};
}

// The folder the last choice answered, when the page sends that one.
Resultat<fs::path> cible_choisie(EtatCaptures& etat, const std::string& cible) {
    auto g = etat.dossier_choisi.verrouiller();
    if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
    // Refused unless a choice is remembered and its text equals the page's text exactly, so only a
    // folder that passed examiner can be the target.
    if (!**g || texte_chemin(***g) != cible) return Erreur("Choisissez d'abord le nouveau dossier.");
    return ***g;
}

Resultat<Reponse> dossier(Application& app, const Arguments&, const AppelCommande&) {
    const auto d = PIX_ESSAYER(app.runtime().attendre_bloquant([&] { return resoudre_dossier_captures(app); }));
    return JsonOrdonne(texte_chemin(d));
}

Resultat<Reponse> ouvrir_dossier(Application& app, const Arguments&, const AppelCommande&) {
    const auto d = PIX_ESSAYER(app.runtime().attendre_bloquant([&]() -> Resultat<fs::path> {
        auto d = PIX_ESSAYER(resoudre_dossier_captures(app));
        Explorateur* explorateur = app.explorateur();
        if (!explorateur) return Echec("Ouverture du dossier", "aucun gestionnaire de fichiers");
        if (auto r = explorateur->ouvrir_dossier(d); !r) return Echec("Ouverture du dossier", r.error());
        return d;
    }));
    return JsonOrdonne(texte_chemin(d));
}

Resultat<Reponse> choisir_dossier(Application& app, const Arguments&, const AppelCommande&) {
    const auto propose = PIX_ESSAYER(app.runtime().attendre_bloquant([&] { return choisir_nouveau_dossier(app); }));
    // A cancelled dialog answers null; otherwise the target and the file count.
    if (!propose) return JsonOrdonne(nullptr);
    JsonOrdonne j = JsonOrdonne::object();
    j["cible"] = texte_chemin(propose->cible);
    j["fichiers"] = static_cast<uint64_t>(propose->fichiers);
    return j;
}

Resultat<Reponse> deplacer_dossier(Application& app, const Arguments& args, const AppelCommande&) {
    const auto cible = PIX_ESSAYER(args.texte("cible"));
    auto nouveau = PIX_ESSAYER(app.runtime().attendre_bloquant([&]() -> Resultat<std::string> {
        auto& etat = app.etat<EtatCaptures>();
        const auto choisi = PIX_ESSAYER(cible_choisie(etat, cible));
        auto r = PIX_ESSAYER(deplacer_dossier_captures(app, choisi));
        // One choice, one move.
        if (auto g = etat.dossier_choisi.verrouiller(); g && **g == choisi) **g = std::nullopt;
        return r;
    }));
    return JsonOrdonne(std::move(nouveau));
}

}  // namespace

Resultat<std::optional<DossierPropose>> choisir_nouveau_dossier(Application& app) {
    auto& etat = app.etat<EtatCaptures>();
    auto choisi = demander_dossier(app);
    // Whatever this choice answers replaces the previous one.
    PIX_VERIFIER(retenir_choix(etat, std::nullopt));
    // With the old choice already cleared, a failed or cancelled dialog leaves nothing a move
    // could use.
    if (!choisi) return Erreur("Dossier illisible : " + choisi.error());
    if (!*choisi) return std::optional<DossierPropose>();
    auto propose = PIX_ESSAYER(examiner(app, **choisi));
    // Remembered only once examiner has passed.
    PIX_VERIFIER(retenir_choix(etat, propose.cible));
    return std::optional<DossierPropose>(std::move(propose));
}

void enregistrer_commandes_dossier(Aiguilleur& aiguilleur) {
    aiguilleur.enregistrer("captures_dossier", dossier);
    aiguilleur.enregistrer("captures_ouvrir_dossier", ouvrir_dossier);
    aiguilleur.enregistrer("captures_choisir_dossier", choisir_dossier);
    aiguilleur.enregistrer("captures_deplacer_dossier", deplacer_dossier);
}

}  // namespace pixomare
