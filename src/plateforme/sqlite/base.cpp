/*
 * Wraps the SQLite C library in three types: Base owns a connection and a cache of prepared
 * statements keyed by their SQL text, Requete is a handle onto one cached statement that binds,
 * steps and reads columns, and Transaction brackets work between BEGIN DEFERRED and COMMIT or
 * ROLLBACK. Every failure becomes a French sentence naming the database file, followed by the
 * library's own text in parentheses. Binding failures are held in the Requete and reported by its
 * next step. A Requete never finalizes its statement; the Base does in its destructor, so each
 * Requete must be gone before its Base.
 */
#include "plateforme/base.hpp"

#include <sqlite3.h>

#include <cerrno>
#include <utility>

#include "commun/cause_systeme.hpp"

namespace pixomare {
namespace {

// The French sentence for a failure of the library, naming the file; the
// library's own text follows in parentheses.
std::string phrase_erreur(std::string_view fichier, int code, int errno_systeme) {
    const std::string f(fichier);
    // Masking keeps the primary code of an extended one: SQLITE_IOERR_WRITE, 10 | (3 << 8) = 778,
    // gives 778 & 0xff = 10, SQLITE_IOERR.
    switch (code & 0xff) {
        case SQLITE_CORRUPT:
            return "la base " + f + " est endommagée";
        case SQLITE_NOTADB:
            return "le fichier " + f + " n'est pas une base de données";
        case SQLITE_READONLY:
            return "la base " + f + " est en lecture seule";
        case SQLITE_FULL:
            return "le disque de la base " + f + " est plein";
        case SQLITE_BUSY:
            return "la base " + f + " est occupée par un autre programme";
        case SQLITE_LOCKED:
            return "la base " + f + " est verrouillée";
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return "accès refusé à la base " + f;
        case SQLITE_NOMEM:
            return "mémoire insuffisante pour la base " + f;
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
            // For open and I/O failures the system errno names the real cause, tested in this
            // order; with no known errno, CANTOPEN and IOERR keep separate sentences.
            if (errno_systeme == ENOSPC || errno_systeme == EDQUOT) return "le disque de la base " + f + " est plein";
            if (errno_systeme == EACCES || errno_systeme == EPERM) return "accès refusé à la base " + f;
            if (errno_systeme == EROFS) return "la base " + f + " est sur un disque en lecture seule";
            if (errno_systeme == ENOENT) return "la base " + f + " ou son dossier est introuvable";
            if ((code & 0xff) == SQLITE_CANTOPEN) return "la base " + f + " ne s'ouvre pas";
            return "erreur de lecture ou d'écriture de la base " + f;
        case SQLITE_CONSTRAINT:
            return "la base " + f + " refuse une valeur en double ou manquante";
        default:
            return "la base " + f + " a refusé l'opération";
    }
}

// An in-memory or temporary database has an empty filename and a null handle has none; both are
// shown as "en mémoire".
std::string fichier_de(sqlite3* db) {
    const char* f = db ? sqlite3_db_filename(db, "main") : nullptr;
    return f && *f ? f : "en mémoire";
}

// With a handle, the connection's last message and system errno are used; without one, only the
// generic text for the code and errno 0, so no errno-specific sentence can be chosen.
std::string erreur_de(sqlite3* db, int code) {
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return phrase_erreur(fichier_de(db), code, db ? sqlite3_system_errno(db) : 0) + " (" + message + ")";
}

// A null handle falls back to SQLITE_ERROR, which lands in the default sentence.
std::string erreur_de(sqlite3* db) { return erreur_de(db, db ? sqlite3_extended_errcode(db) : SQLITE_ERROR); }

}  // namespace

// The moved-from Requete keeps a null statement, so its destructor does nothing.
Requete::Requete(Requete&& autre) noexcept
    : m_stmt(std::exchange(autre.m_stmt, nullptr)), m_erreur_liaison(std::move(autre.m_erreur_liaison)) {}

// Reset and cleared bindings leave the cached statement ready for the next preparer of the same
// SQL; the statement itself stays owned by the Base.
Requete::~Requete() {
    if (!m_stmt) return;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

namespace {
// Only the first binding failure is kept; later ones do not overwrite it.
void noter(std::string& erreur, int rc, sqlite3_stmt* s) {
    if (rc != SQLITE_OK && erreur.empty()) erreur = erreur_de(sqlite3_db_handle(s), rc);
}
}  // namespace

Requete& Requete::lier(int i, int64_t v) {
    noter(m_erreur_liaison, sqlite3_bind_int64(m_stmt, i, v), m_stmt);
    return *this;
}
Requete& Requete::lier(int i, double v) {
    noter(m_erreur_liaison, sqlite3_bind_double(m_stmt, i, v), m_stmt);
    return *this;
}
Requete& Requete::lier(int i, std::string_view v) {
    // SQLITE_TRANSIENT makes the library copy the text, so the viewed characters may die once lier
    // returns.
    noter(m_erreur_liaison, sqlite3_bind_text64(m_stmt, i, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8), m_stmt);
    return *this;
}
Requete& Requete::lier(int i, std::nullptr_t) {
    noter(m_erreur_liaison, sqlite3_bind_null(m_stmt, i), m_stmt);
    return *this;
}
Requete& Requete::lier(int i, const std::optional<std::string>& v) {
    return v ? lier(i, std::string_view(*v)) : lier(i, nullptr);
}
Requete& Requete::lier(int i, const std::optional<int64_t>& v) { return v ? lier(i, *v) : lier(i, nullptr); }

// True means a row is ready, false that the statement is finished; a stored binding error is
// returned before stepping, so a statement with a failed parameter never runs.
Resultat<bool> Requete::pas() {
    if (!m_erreur_liaison.empty()) return Erreur(m_erreur_liaison);
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return Erreur(erreur_de(sqlite3_db_handle(m_stmt), rc));
}

// Steps until done and discards any rows.
Resultat<void> Requete::executer() {
    for (;;) {
        auto r = pas();
        if (!r) return Erreur(r.error());
        if (!*r) return {};
    }
}

// Also forgets the stored binding error, so the same Requete can be bound afresh.
void Requete::reinitialiser() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_erreur_liaison.clear();
}

bool Requete::est_nul(int c) const { return sqlite3_column_type(m_stmt, c) == SQLITE_NULL; }
int Requete::genre(int c) const { return sqlite3_column_type(m_stmt, c); }
int64_t Requete::entier(int c) const { return sqlite3_column_int64(m_stmt, c); }
double Requete::reel(int c) const { return sqlite3_column_double(m_stmt, c); }
// The length comes from sqlite3_column_bytes, so embedded NUL bytes survive; a NULL column gives
// an empty string, as empty text does, which texte_ou_nul tells apart.
std::string Requete::texte(int c) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c));
    if (!p) return {};
    return std::string(p, static_cast<size_t>(sqlite3_column_bytes(m_stmt, c)));
}
// The view points into the library's buffer and is valid only until the next step or reset of this
// statement.
std::string_view Requete::vue(int c) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c));
    if (!p) return {};
    return std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(m_stmt, c)));
}
std::optional<std::string> Requete::texte_ou_nul(int c) const {
    if (est_nul(c)) return std::nullopt;
    return texte(c);
}

// Creates the file if missing; NOMUTEX gives the connection no internal locking, so one Base is to
// be used by one thread at a time.
Resultat<Base> Base::ouvrir(const std::filesystem::path& chemin) {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(chemin.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still return a handle carrying the error, which must be closed; the
        // sentence names the requested path, which the handle may not know.
        std::string e =
            db ? phrase_erreur(chemin.string(), db ? sqlite3_extended_errcode(db) : rc, sqlite3_system_errno(db)) +
                     " (" + sqlite3_errmsg(db) + ")"
               : erreur_de(nullptr, rc);
        sqlite3_close_v2(db);
        return Erreur(std::move(e));
    }
    sqlite3_extended_result_codes(db, 1);
    // A locked database is retried for up to five seconds before SQLITE_BUSY is returned.
    sqlite3_busy_timeout(db, 5000);
    return Base(db);
}

Base::Base(Base&& autre) noexcept : m_db(std::exchange(autre.m_db, nullptr)), m_cache(std::move(autre.m_cache)) {}

// Cached statements are finalized first; close_v2 defers the real close while any statement
// remains.
Base::~Base() {
    for (auto& [_, s] : m_cache) sqlite3_finalize(s);
    if (m_db) sqlite3_close_v2(m_db);
}

// Runs one or more statements separated by semicolons; the message exec allocates is preferred and
// must be released with sqlite3_free.
Resultat<void> Base::executer(std::string_view sql) {
    char* message = nullptr;
    const std::string texte(sql);
    const int rc = sqlite3_exec(m_db, texte.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string e = phrase_erreur(fichier_de(m_db), sqlite3_extended_errcode(m_db), sqlite3_system_errno(m_db)) +
                        " (" + (message ? message : sqlite3_errmsg(m_db)) + ")";
        sqlite3_free(message);
        return Erreur(std::move(e));
    }
    return {};
}

// The key is the exact text, so a change in spacing prepares a second statement; a hit returns the
// same handle, so two live Requetes on one SQL share its bindings and position.
Resultat<Requete> Base::preparer(std::string_view sql) {
    const std::string cle(sql);
    if (auto it = m_cache.find(cle); it != m_cache.end()) return Requete(it->second);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(m_db, cle.data(), static_cast<int>(cle.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
        SQLITE_OK)
        return Erreur(erreur_de(m_db));
    // Text holding only spaces or comments prepares to a null statement with success; it is
    // refused and never cached.
    if (!s) return Erreur("requête vide");
    m_cache.emplace(cle, s);
    return Requete(s);
}

// sqlite3_db_readonly returns -1 when "main" is not a database; only 1 counts as read-only.
bool Base::lecture_seule() const { return sqlite3_db_readonly(m_db, "main") == 1; }

Resultat<void> Base::verifier_integrite() {
    // Reads only, so a damaged file is left exactly as found.
    sqlite3_stmt* s = nullptr;
    // quick_check(3) reports at most three problems, or a single "ok" row.
    if (sqlite3_prepare_v2(m_db, "PRAGMA quick_check(3)", -1, &s, nullptr) != SQLITE_OK) return Erreur(erreur_de(m_db));
    std::string constats;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        const std::string ligne = t ? t : "";
        if (ligne == "ok") continue;
        if (!constats.empty()) constats += " ; ";
        constats += ligne;
    }
    // A failed step is reported ahead of any findings gathered before it.
    std::string erreur = rc == SQLITE_DONE ? std::string() : erreur_de(m_db, rc);
    sqlite3_finalize(s);
    if (!erreur.empty()) return Erreur(std::move(erreur));
    if (!constats.empty()) return Erreur("la base " + fichier_de(m_db) + " est endommagée (" + constats + ")");
    return {};
}

// Runs the FTS5 integrity check on the full-text table named `table`; a table that does not exist
// counts as sound.
Resultat<void> Base::verifier_index_plein_texte(std::string_view table) {
    const std::string t(table);
    {
        auto existe = PIX_ESSAYER(preparer("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1"));
        existe.lier(1, table);
        // No row means no such table, hence nothing to check.
        if (!PIX_ESSAYER(existe.pas())) return {};
    }
    // The statement only reads: it changes nothing in a sound index.
    const std::string sql = "INSERT INTO \"" + t + "\"(\"" + t + "\") VALUES('integrity-check')";
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return {};
    std::string e = "l'index de recherche " + t + " de la base " + fichier_de(m_db) + " est endommagé (" +
                    (message ? message : sqlite3_errmsg(m_db)) + ")";
    sqlite3_free(message);
    return Erreur(std::move(e));
}

// Rows changed by the most recent INSERT, UPDATE or DELETE on this connection.
int64_t Base::changements() const { return sqlite3_changes64(m_db); }
int64_t Base::dernier_id() const { return sqlite3_last_insert_rowid(m_db); }

Resultat<Transaction> Transaction::commencer(Base& base) {
    // DEFERRED takes no lock until the first read or write inside the transaction.
    PIX_VERIFIER(base.executer("BEGIN DEFERRED"));
    return Transaction(&base);
}

Transaction::Transaction(Transaction&& autre) noexcept : m_base(std::exchange(autre.m_base, nullptr)) {}

// A transaction neither validated nor cancelled is rolled back here.
Transaction::~Transaction() { annuler(); }

Resultat<void> Transaction::valider() {
    // Clearing m_base first makes a second valider fail and the destructor do nothing; a failed
    // COMMIT is rolled back and its error returned.
    Base* b = std::exchange(m_base, nullptr);
    if (!b) return Erreur("transaction terminée");
    if (auto r = b->executer("COMMIT"); !r) {
        (void)b->executer("ROLLBACK");
        return r;
    }
    return {};
}

void Transaction::annuler() {
    if (Base* b = std::exchange(m_base, nullptr)) (void)b->executer("ROLLBACK");
}

}  // namespace pixomare
