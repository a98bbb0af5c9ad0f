/*
 * Finds or creates the data and session folders, opens the SQLite database and keeps key–value
 * settings in its reglages table. ouvrir_base tests that the folder is writable and checks
 * integrity and the full-text index before switching the journal to WAL, so a file that fails a
 * check is not written to. The setting functions come in two layers. The Base& pair expects its
 * caller to hold the lock. The Application& pair takes the AppState lock itself, for one
 * statement, and forwards to the first pair.
 */
#include "contexte/reglages.hpp"

#include <system_error>

#include "contexte/app_state.hpp"
#include "contexte/application.hpp"
#include "commun/cause_systeme.hpp"
#include "plateforme/fichier_provisoire.hpp"

namespace pixomare {

Resultat<std::filesystem::path> preparer_dossier_donnees(const DossiersConnus& dossiers, std::string_view identifiant) {
    const auto racine = dossiers.donnees();
    if (!racine) return Erreur("Dossier des données de l'utilisateur introuvable.");
    const auto dossier = *racine / std::string(identifiant);
    std::error_code e;
    // create_directories treats a folder that already exists as success and leaves e clear, so
    // repeated starts reach the return below.
    std::filesystem::create_directories(dossier, e);
    if (e) return Echec("Création du dossier " + dossier.string(), cause_systeme(e));
    return dossier;
}

Resultat<std::filesystem::path> dossier_de_session(const DossiersConnus& dossiers, std::string_view identifiant) {
    // The runtime folder is returned as it is, neither created nor tested; only the fallback to
    // the data folder creates anything.
    if (auto execution = dossiers.execution()) return *execution;
    return preparer_dossier_donnees(dossiers, identifiant);
}

Resultat<BaseOuverte> ouvrir_base(const std::filesystem::path& dossier_donnees) {
    const auto chemin = dossier_donnees / "pixomare.db";
    // Every refusal below shares this prefix, so a cause reads as "Base <path> impossible à ouvrir
    // : <cause>".
    const auto refus = [&](const std::string& cause) {
        return Erreur("Base " + chemin.string() + " impossible à ouvrir : " + cause);
    };
    // The database and its journal need a folder that takes new files;
    // without one every capture would fail later.
    if (auto r = essayer_ecriture_dossier(dossier_donnees); !r)
        return refus("le dossier " + dossier_donnees.string() +
                     " refuse l'écriture : " + cause_systeme(r.error().code));
    auto base = Base::ouvrir(chemin);
    if (!base) return refus(base.error());
    if (base->lecture_seule()) return refus("le fichier " + chemin.string() + " est en lecture seule.");
    // Both checks before anything is written: a damaged file stays as found.
    if (auto r = base->verifier_integrite(); !r) return refus(r.error());
    if (auto r = base->verifier_index_plein_texte("captures_fts"); !r) return refus(r.error());
    // The mode reported back is ignored; only a failing statement counts.
    if (auto r = base->executer("PRAGMA journal_mode = WAL"); !r) return Echec("Mode WAL", r.error());
    return BaseOuverte{dossier_donnees, std::move(*base)};
}

Resultat<bool> colonne_existe(Base& base, std::string_view table, std::string_view colonne) {
    // The table name is written into the SQL text while the column name is bound as ?1. Only the
    // table therefore depends on the header's rule of fixed names.
    const std::string sql = "SELECT COUNT(*) > 0 FROM pragma_table_info('" + std::string(table) + "') WHERE name = ?1";
    auto requete = base.preparer(sql);
    if (!requete) return Echec("Lecture du schéma", requete.error());
    requete->lier(1, colonne);
    auto ligne = requete->pas();
    if (!ligne) return Echec("Lecture du schéma", ligne.error());
    // COUNT(*) yields a single row whose value is read as an integer; if pas reports no row, the
    // answer is false.
    return *ligne && requete->entier(0) != 0;
}

Resultat<std::string> lire_reglage(Base& base, std::string_view cle) {
    const auto echec = [&](const std::string& e) {
        return Erreur("Lecture du réglage " + std::string(cle) + " impossible : " + e);
    };
    auto requete = base.preparer("SELECT valeur FROM reglages WHERE cle = ?1");
    if (!requete) return echec(requete.error());
    requete->lier(1, cle);
    auto ligne = requete->pas();
    if (!ligne) return echec(ligne.error());
    // An absent key and a stored empty value both answer "", so a caller cannot tell them apart.
    if (!*ligne) return std::string();
    return requete->texte(0);
}

Resultat<void> ecrire_reglage(Base& base, std::string_view cle, std::string_view valeur) {
    const auto echec = [&](const std::string& e) {
        return Erreur("Écriture du réglage " + std::string(cle) + " impossible : " + e);
    };
    auto requete = base.preparer(
        "INSERT INTO reglages (cle, valeur) VALUES (?1, ?2) ON CONFLICT(cle) DO UPDATE SET valeur = excluded.valeur");
    if (!requete) return echec(requete.error());
    requete->lier(1, cle).lier(2, valeur);
    if (auto r = requete->executer(); !r) return echec(r.error());
    return {};
}

Resultat<std::string> lire_reglage(Application& app, std::string_view cle) {
    // The lock is held only until this function returns, so a read and a later write are two
    // separate holds, and another thread may run between them.
    auto base = app.etat<AppState>().base.verrouiller();
    // A lock that cannot be taken answers the fixed inconsistency text instead of reaching the
    // database.
    if (!base) return Erreur(BASE_INCOHERENTE);
    return lire_reglage(**base, cle);
}

Resultat<void> ecrire_reglage(Application& app, std::string_view cle, std::string_view valeur) {
    auto base = app.etat<AppState>().base.verrouiller();
    if (!base) return Erreur(BASE_INCOHERENTE);
    return ecrire_reglage(**base, cle, valeur);
}

}  // namespace pixomare
