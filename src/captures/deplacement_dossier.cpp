#include "captures/deplacement_dossier.hpp"

#include <cstdio>
#include <system_error>
#include <vector>

#include "contexte/app_state.hpp"
#include "contexte/application.hpp"
#include "contexte/reglages.hpp"
#include "captures/capture.hpp"
#include "captures/etat_captures.hpp"
#include "captures/signaux.hpp"
#include "commun/cause_systeme.hpp"

namespace pixomare {
namespace {

namespace fs = std::filesystem;

std::string existe_deja(const fs::path& p) { return texte_chemin(p) + " existe déjà : rien n'a été déplacé."; }

// Copies every listed file, grants the target and stores it as the
// setting. On failure the copies made so far are removed again.
Resultat<void> copier_et_adopter(Application& app, const fs::path& ancien, const fs::path& cible,
                                 const std::vector<fs::path>& fichiers, const CopieFichier& copier) {
    std::error_code e;
    fs::create_directories(cible, e);
    if (e) return Erreur("Création de " + texte_chemin(cible) + " impossible : " + cause_systeme(e));

    // Added before each copy, so a copy that fails half-way goes too.
    std::vector<fs::path> copies;
    const auto annuler = [&](std::string texte) -> Resultat<void> {
        supprimer_fichiers_listes(cible, copies);
        return Erreur(std::move(texte));
    };
    for (const auto& f : fichiers) {
        const auto source = ancien / f;
        const auto copie = cible / f;
        if (fs::exists(fs::symlink_status(copie, e))) return annuler(existe_deja(copie));
        fs::create_directories(copie.parent_path(), e);
        if (e) return annuler("Création de " + texte_chemin(copie.parent_path()) + " impossible : " + cause_systeme(e));
        copies.push_back(f);
        const auto copies_octets = copier(source, copie);
        if (!copies_octets) {
            // Someone else's file, created meanwhile: never ours to remove.
            if (copies_octets.error().existe_deja) {
                copies.pop_back();
                return annuler(existe_deja(copie));
            }
            return annuler("Copie de " + texte_chemin(source) + " impossible : " + copies_octets.error().cause);
        }
        const auto taille_source = fs::file_size(source, e);
        if (e) return annuler(cause_systeme(e));
        const auto taille_copie = fs::file_size(copie, e);
        if (e) return annuler(cause_systeme(e));
        if (*copies_octets != taille_source || taille_source != taille_copie)
            return annuler("Copie incomplète de " + texte_chemin(source) + " : rien n'a été déplacé.");
    }

    app.asset().autoriser_dossier(cible);
    auto base = app.etat<AppState>().base.verrouiller();
    if (!base) return annuler(BASE_INCOHERENTE);
    if (auto r = ecrire_reglage(**base, "dossier_captures", cible.string()); !r) return annuler(r.error());
    return {};
}

}  // namespace

Resultat<std::string> deplacer_dossier_captures(Application& app, const fs::path& cible, const CopieFichier& copier) {
    auto& etat = app.etat<EtatCaptures>();
    {
        // Waits for every store, edit and deletion in progress; holds off new ones.
        auto ecriture = etat.ecriture.ecrire();
        if (!ecriture) return Erreur(ETAT_CAPTURES_INCOHERENT);
        fs::path ancien;
        std::vector<fs::path> fichiers;
        {
            // Every resolution of the folder waits here until the new one is in use.
            auto dossier = etat.dossier.verrouiller();
            if (!dossier) return Erreur(ETAT_CAPTURES_INCOHERENT);
            ancien = **dossier;
            if (ancien.empty()) return Erreur("Le dossier des captures n'est pas encore choisi.");

            fichiers = PIX_ESSAYER(lister_fichiers_dossier(ancien));
            PIX_VERIFIER(verifier_dossier_cible(ancien, cible, fichiers));
            PIX_VERIFIER(copier_et_adopter(app, ancien, cible, fichiers, copier));
            **dossier = cible;
        }

        // The new folder is in use from here on: leftovers are only reported.
        if (const auto restes = supprimer_fichiers_listes(ancien, fichiers); restes > 0)
            std::fprintf(stderr, "deplacement : %zu fichier(s) laisse(s) dans %s\n", restes,
                         texte_chemin(ancien).c_str());
        std::error_code e;
        if (fs::is_empty(ancien, e) && !e) fs::remove(ancien, e);
    }
    annoncer_captures_changees(app);
    return texte_chemin(cible);
}

}  // namespace pixomare
