#include "plateforme/sqlite/base.hpp"

#include <sqlite3.h>

#include <utility>

namespace pixomare {

Requete::Requete(Requete&& autre) noexcept
    : m_stmt(std::exchange(autre.m_stmt, nullptr)), m_erreur_liaison(std::move(autre.m_erreur_liaison)) {}

Requete::~Requete() {
    if (!m_stmt) return;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

namespace {
void noter(std::string& erreur, int rc, sqlite3_stmt* s) {
    if (rc != SQLITE_OK && erreur.empty()) erreur = sqlite3_errmsg(sqlite3_db_handle(s));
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

Resultat<bool> Requete::pas() {
    if (!m_erreur_liaison.empty()) return Erreur(m_erreur_liaison);
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return Erreur(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
}

Resultat<void> Requete::executer() {
    for (;;) {
        auto r = pas();
        if (!r) return Erreur(r.error());
        if (!*r) return {};
    }
}

void Requete::reinitialiser() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_erreur_liaison.clear();
}

bool Requete::est_nul(int c) const { return sqlite3_column_type(m_stmt, c) == SQLITE_NULL; }
int Requete::genre(int c) const { return sqlite3_column_type(m_stmt, c); }
int64_t Requete::entier(int c) const { return sqlite3_column_int64(m_stmt, c); }
double Requete::reel(int c) const { return sqlite3_column_double(m_stmt, c); }
std::string Requete::texte(int c) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c));
    if (!p) return {};
    return std::string(p, static_cast<size_t>(sqlite3_column_bytes(m_stmt, c)));
}
std::optional<std::string> Requete::texte_ou_nul(int c) const {
    if (est_nul(c)) return std::nullopt;
    return texte(c);
}

Resultat<Base> Base::ouvrir(const std::filesystem::path& chemin) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(chemin.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string e = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return Erreur(std::move(e));
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    return Base(db);
}

Base::Base(Base&& autre) noexcept : m_db(std::exchange(autre.m_db, nullptr)), m_cache(std::move(autre.m_cache)) {}

Base::~Base() {
    for (auto& [_, s] : m_cache) sqlite3_finalize(s);
    if (m_db) sqlite3_close_v2(m_db);
}

Resultat<void> Base::executer(std::string_view sql) {
    char* message = nullptr;
    const std::string texte(sql);
    if (sqlite3_exec(m_db, texte.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string e = message ? message : sqlite3_errmsg(m_db);
        sqlite3_free(message);
        return Erreur(std::move(e));
    }
    return {};
}

Resultat<Requete> Base::preparer(std::string_view sql) {
    const std::string cle(sql);
    if (auto it = m_cache.find(cle); it != m_cache.end()) return Requete(it->second);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(m_db, cle.data(), static_cast<int>(cle.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
        return Erreur(sqlite3_errmsg(m_db));
    if (!s) return Erreur("requête vide");
    m_cache.emplace(cle, s);
    return Requete(s);
}

int64_t Base::changements() const { return sqlite3_changes64(m_db); }
int64_t Base::dernier_id() const { return sqlite3_last_insert_rowid(m_db); }

Resultat<Transaction> Transaction::commencer(Base& base) {
    PIX_VERIFIER(base.executer("BEGIN DEFERRED"));
    return Transaction(&base);
}

Transaction::Transaction(Transaction&& autre) noexcept : m_base(std::exchange(autre.m_base, nullptr)) {}

Transaction::~Transaction() { annuler(); }

Resultat<void> Transaction::valider() {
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
