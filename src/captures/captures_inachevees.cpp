/*
 * Reconciles the captures folder with the captures table. lire_lignes loads every row, and each
 * row's relative path is added to a known set. Each row's main, rendu and vignette files are
 * checked, and a missing one is only reported. Then each month folder is scanned: temporary files
 * aimed at a capture name are deleted, and capture-named files whose root has no row are moved
 * into corbeille under a free name. Every outcome, failures included, is collected in the returned
 * BilanInachevees rather than stopping the run.
 */
#include "captures/captures_inachevees.hpp"

#include <set>
#include <system_error>

#include "captures/capture.hpp"
#include "commun/cause_systeme.hpp"
#include "plateforme/fichier_provisoire.hpp"

namespace pixomare {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view SUFFIXES[] = {".png", ".rendu.png", ".vignette.png", ".souris.json", ".gif"};
// "20261214-201530-123"
constexpr std::size_t LONGUEUR_RACINE = 19;

// Only ASCII digits pass; an empty view passes too.
bool chiffres(std::string_view t) {
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

bool est_racine(std::string_view r) {
    return r.size() == LONGUEUR_RACINE && r[8] == '-' && r[15] == '-' && chiffres(r.substr(0, 8)) &&
           chiffres(r.substr(9, 6)) && chiffres(r.substr(16, 3));
}

// Four digits, '-', two digits, with no range check on their values. "corbeille" fails this, so
// the bin is never scanned as a month.
bool est_nom_de_mois(std::string_view nom) {
    return nom.size() == 7 && nom[4] == '-' && chiffres(nom.substr(0, 4)) && chiffres(nom.substr(5, 2));
}

struct Ligne {
    int64_t id;
    std::string fichier;
};

Resultat<std::vector<Ligne>> lire_lignes(Base& base) {
    auto requete = base.preparer("SELECT id, fichier FROM captures ORDER BY id");
    if (!requete) return Echec("Lecture des captures", requete.error());
    std::vector<Ligne> lignes;
    for (;;) {
        auto ligne = requete->pas();
        if (!ligne) return Echec("Lecture des captures", ligne.error());
        // pas yields false once rows run out, ending the read with all rows in id order.
        if (!*ligne) return lignes;
        lignes.push_back({requete->entier(0), requete->texte(1)});
    }
}

// A free name in the bin: the file's own, else with a number before its suffix.
fs::path place_dans_corbeille(const fs::path& corbeille, const std::string& nom) {
    std::error_code e;
    // symlink_status looks at a link itself, so even a dangling link keeps its name taken.
    if (!fs::exists(fs::symlink_status(corbeille / nom, e))) return corbeille / nom;
    for (int n = 1;; ++n) {
        auto candidat =
            corbeille / (nom.substr(0, LONGUEUR_RACINE) + "-" + std::to_string(n) + nom.substr(LONGUEUR_RACINE));
        if (!fs::exists(fs::symlink_status(candidat, e))) return candidat;
    }
}

}  // namespace

bool est_nom_de_capture(std::string_view nom) {
    // The rest must equal a whole suffix, so a bare root is refused, and so is a root followed by
    // "-1.png".
    if (nom.size() <= LONGUEUR_RACINE || !est_racine(nom.substr(0, LONGUEUR_RACINE))) return false;
    const auto reste = nom.substr(LONGUEUR_RACINE);
    for (auto s : SUFFIXES)
        if (reste == s) return true;
    return false;
}

Resultat<BilanInachevees> ranger_captures_inachevees(Base& base, const fs::path& dossier) {
    const auto lignes = PIX_ESSAYER(lire_lignes(base));
    BilanInachevees bilan;
    std::set<std::string> connus;
    for (const auto& l : lignes) {
        const auto chemin = chemin_capture(dossier, l.fichier);
        // Only relative paths are kept, in the "month/root.png" shape rebuilt below; an absolute
        // path could never match a scanned file.
        if (!fs::path(l.fichier).is_absolute()) connus.insert(l.fichier);
        for (const auto& f : {chemin, chemin_derive(chemin, "rendu.png"), chemin_derive(chemin, "vignette.png")}) {
            std::error_code e;
            if (!fs::exists(fs::symlink_status(f, e)))
                bilan.manquants.push_back("capture " + std::to_string(l.id) + " : " + texte_chemin(f) + " manquant");
        }
    }

    std::error_code e;
    fs::directory_iterator mois(dossier, e);
    if (e) return bilan;  // no folder yet: nothing was ever written there
    const fs::path corbeille = dossier / "corbeille";
    for (const fs::directory_iterator fin; !e && mois != fin; mois.increment(e)) {
        std::error_code e_attr;
        const auto nom_mois = mois->path().filename().string();
        // Other names are skipped, and so is a month folder that is a symlink.
        if (!est_nom_de_mois(nom_mois) || !fs::is_directory(mois->symlink_status(e_attr))) continue;
        std::vector<fs::path> a_ranger, a_effacer;
        std::error_code e_mois;
        for (fs::directory_iterator it(mois->path(), e_mois), fin_mois; !e_mois && it != fin_mois;
             it.increment(e_mois)) {
            if (!fs::is_regular_file(it->symlink_status(e_attr))) continue;
            const auto nom = it->path().filename().string();
            if (const auto cible = cible_du_provisoire(nom); cible && est_nom_de_capture(*cible)) {
                a_effacer.push_back(it->path());
            } else if (est_nom_de_capture(nom) &&
                       !connus.contains(nom_mois + "/" + nom.substr(0, LONGUEUR_RACINE) + ".png")) {
                a_ranger.push_back(it->path());
            }
        }
        // A read error ends this month's scan, but the files already gathered are still handled.
        // Acting only after the scan leaves the directory unchanged while it is being iterated.
        if (e_mois)
            bilan.echecs.push_back("Lecture de " + texte_chemin(mois->path()) +
                                   " impossible : " + cause_systeme(e_mois));
        for (const auto& f : a_effacer) {
            // remove returning false with no error means the file was already gone; nothing is
            // recorded.
            if (fs::remove(f, e_attr))
                bilan.provisoires_effaces.push_back(f);
            else if (e_attr)
                bilan.echecs.push_back("Suppression de " + texte_chemin(f) + " impossible : " + cause_systeme(e_attr));
        }
        if (a_ranger.empty()) continue;
        // The bin is created only when some month has files to move.
        fs::create_directories(corbeille, e_attr);
        if (e_attr) {
            bilan.echecs.push_back("Création de " + texte_chemin(corbeille) + " impossible : " + cause_systeme(e_attr));
            continue;
        }
        for (const auto& f : a_ranger) {
            const auto place = place_dans_corbeille(corbeille, f.filename().string());
            fs::rename(f, place, e_attr);
            if (e_attr)
                bilan.echecs.push_back("Déplacement de " + texte_chemin(f) +
                                       " vers la corbeille impossible : " + cause_systeme(e_attr));
            else
                bilan.mises_a_la_corbeille.push_back(place);
        }
    }
    // An error stepping through the captures folder ends the outer loop and is reported once here.
    if (e) bilan.echecs.push_back("Lecture de " + texte_chemin(dossier) + " impossible : " + cause_systeme(e));
    return bilan;
}

}  // namespace pixomare
