#include "captures/fichiers_dossier.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string_view>
#include <system_error>

#include "captures/capture.hpp"
#include "captures/fichiers_capture.hpp"
#include "commun/texte.hpp"
#include "plateforme/fichier_provisoire.hpp"

namespace pixomare {
namespace {

namespace fs = std::filesystem;

// "2026-12": four digits, a dash, two digits.
bool est_nom_de_mois(std::string_view nom) {
    if (nom.size() != 7 || nom[4] != '-') return false;
    for (std::size_t i = 0; i < nom.size(); ++i)
        if (i != 4 && (nom[i] < '0' || nom[i] > '9')) return false;
    return true;
}

std::string lecture_impossible(const fs::path& p, const std::error_code& e) {
    return "Lecture de " + texte_chemin(p) + " impossible : " + cause_systeme(e);
}

// A link whose target is a folder (read through the link).
bool est_lien_vers_dossier(const fs::directory_entry& entree) {
    std::error_code e;
    const auto cible = fs::status(entree.path(), e);
    return !e && fs::is_directory(cible);
}

// The captures' folders at the top: real folders only, named as a month or
// `corbeille`, their names valid Unicode.
Resultat<std::vector<fs::path>> dossiers_de_captures(const fs::path& dossier) {
    std::vector<fs::path> trouves;
    std::error_code e;
    fs::directory_iterator it(dossier, e);
    if (e == std::errc::no_such_file_or_directory) return trouves;
    for (const fs::directory_iterator fin; !e && it != fin; it.increment(e)) {
        std::error_code e_attr;
        const auto attributs = it->symlink_status(e_attr);
        if (e_attr || !fs::is_directory(attributs)) continue;
        const auto nom = it->path().filename();
        if (!est_utf8_valide(nom.native())) continue;
        if (nom == "corbeille" || est_nom_de_mois(nom.native())) trouves.push_back(nom);
    }
    if (e) return Erreur(lecture_impossible(dossier, e));
    return trouves;
}

}  // namespace

Resultat<std::vector<fs::path>> lister_fichiers_dossier(const fs::path& dossier) {
    // Relative to the captures folder; a stack rather than recursion, so a
    // deep tree cannot exhaust the thread's stack.
    auto a_parcourir = PIX_ESSAYER(dossiers_de_captures(dossier));
    std::vector<fs::path> fichiers;
    while (!a_parcourir.empty()) {
        const fs::path relatif = std::move(a_parcourir.back());
        a_parcourir.pop_back();
        const fs::path chemin = dossier / relatif;
        std::error_code e;
        fs::directory_iterator it(chemin, e);
        for (const fs::directory_iterator fin; !e && it != fin; it.increment(e)) {
            std::error_code e_attr;
            const auto attributs = it->symlink_status(e_attr);
            const auto nom = relatif / it->path().filename();
            if (!e_attr && fs::is_directory(attributs)) {
                a_parcourir.push_back(nom);
            } else if (!e_attr && fs::is_symlink(attributs) && est_lien_vers_dossier(*it)) {
                // Never followed: it could lead back up (a cycle) or out of the folder.
                continue;
            } else {
                fichiers.push_back(nom);
            }
        }
        if (e) return Erreur(lecture_impossible(chemin, e));
    }
    std::sort(fichiers.begin(), fichiers.end());
    return fichiers;
}

fs::path normaliser_chemin(const fs::path& chemin) {
    std::error_code e;
    auto resolu = fs::canonical(chemin, e);
    if (!e) return resolu;
    fs::path p = chemin;
    // "/a/b/" names the folder b.
    if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
    if (p.has_filename() && p.has_parent_path()) return normaliser_chemin(p.parent_path()) / p.filename();
    return chemin;
}

namespace {

// Component by component: `debut` is `chemin` or one of its ancestors.
bool commence_par(const fs::path& chemin, const fs::path& debut) {
    auto i = chemin.begin();
    for (const auto& composant : debut) {
        if (i == chemin.end() || *i != composant) return false;
        ++i;
    }
    return true;
}

}  // namespace

Resultat<void> verifier_dossier_cible(const fs::path& actuel, const fs::path& cible,
                                      const std::vector<fs::path>& fichiers) {
    const auto a = normaliser_chemin(actuel);
    const auto b = normaliser_chemin(cible);
    if (a == b) return Erreur("C'est déjà le dossier des captures.");
    if (commence_par(a, b) || commence_par(b, a))
        return Erreur(texte_chemin(actuel) + " et " + texte_chemin(cible) +
                      " sont l'un dans l'autre : choisissez un dossier à part.");
    for (const auto& f : fichiers) {
        const auto copie = cible / f;
        std::error_code e;
        // A dangling link is something too.
        if (fs::exists(fs::symlink_status(copie, e)))
            return Erreur(texte_chemin(copie) + " existe déjà : rien n'a été déplacé.");
    }
    return {};
}

std::size_t supprimer_fichiers_listes(const fs::path& racine, const std::vector<fs::path>& fichiers) {
    std::size_t restes = 0;
    for (const auto& f : fichiers) {
        std::error_code e;
        if (!fs::remove(racine / f, e)) ++restes;
    }
    for (const auto& f : fichiers) {
        for (auto parent = f.parent_path(); !parent.empty(); parent = parent.parent_path()) {
            const auto dossier = racine / parent;
            std::error_code e;
            const auto attributs = fs::symlink_status(dossier, e);
            // Already gone through another file of the list: climb on.
            if (attributs.type() == fs::file_type::not_found) continue;
            // Removes only an empty folder; one that still holds something stops the climb.
            if (!fs::is_directory(attributs) || !fs::remove(dossier, e)) break;
        }
    }
    return restes;
}

namespace {

std::unexpected<EchecCopie> echec_copie(int code) {
    if (code == 0) code = EIO;
    return std::unexpected(EchecCopie{cause_systeme(code), code == EEXIST});
}

}  // namespace

std::expected<uint64_t, EchecCopie> copier_fichier(const fs::path& source, const fs::path& copie) {
    FichierStdio entree(std::fopen(source.c_str(), "rb"));
    if (!entree) return echec_copie(errno);
    // Written beside under a temporary name, then claimed exclusively: a
    // file that appeared meanwhile is never overwritten, and a copy cut
    // short never shows under the capture's name.
    auto sortie = FichierProvisoire::creer(copie);
    if (!sortie) return echec_copie(sortie.error().code);
    std::vector<char> tampon(1 << 20);
    uint64_t copies = 0;
    for (;;) {
        const std::size_t n = std::fread(tampon.data(), 1, tampon.size(), entree.get());
        if (n > 0) {
            if (auto r = sortie->ecrire(std::as_bytes(std::span(tampon.data(), n))); !r)
                return echec_copie(r.error().code);
            copies += n;
        }
        if (n < tampon.size()) {
            if (std::ferror(entree.get())) return echec_copie(errno);
            break;
        }
    }
    if (auto r = sortie->placer(Placement::exclusif); !r) return echec_copie(r.error().code);
    return copies;
}

}  // namespace pixomare
