#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "commun/resultat.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace pixomare {

class Base;

// A prepared statement. Borrowed from the connection's cache: it is reset
// and unbound when it goes out of scope, and finalised with the connection.
// Two live Requete of the same SQL text share one statement: don't nest them.
class Requete {
public:
    Requete(Requete&& autre) noexcept;
    Requete(const Requete&) = delete;
    Requete& operator=(const Requete&) = delete;
    Requete& operator=(Requete&&) = delete;
    ~Requete();

    // Parameters are numbered from 1, as in the SQL text (?1, ?2…).
    Requete& lier(int i, int64_t v);
    Requete& lier(int i, double v);
    Requete& lier(int i, std::string_view v);
    Requete& lier(int i, std::nullptr_t);
    Requete& lier(int i, const std::optional<std::string>& v);
    Requete& lier(int i, const std::optional<int64_t>& v);
    Requete& lier(int i, int v) { return lier(i, static_cast<int64_t>(v)); }
    Requete& lier(int i, const char* v) { return lier(i, std::string_view(v)); }
    Requete& lier(int i, const std::string& v) { return lier(i, std::string_view(v)); }

    // true: a row is ready; false: done. The error is the library's message.
    Resultat<bool> pas();
    // Runs to the end, ignoring rows.
    Resultat<void> executer();
    // Ready to be bound and run again.
    void reinitialiser();

    // Columns are numbered from 0.
    bool est_nul(int c) const;
    int64_t entier(int c) const;
    double reel(int c) const;
    std::string texte(int c) const;
    // The text without a copy, valid until the next step or column read.
    std::string_view vue(int c) const;
    std::optional<std::string> texte_ou_nul(int c) const;
    // The storage class of the column: 1 integer, 2 float, 3 text, 4 blob, 5 null.
    int genre(int c) const;

private:
    friend class Base;
    explicit Requete(sqlite3_stmt* s) : m_stmt(s) {}
    sqlite3_stmt* m_stmt;
    std::string m_erreur_liaison;
};

// The one connection of the process, opened without SQLite's own mutex:
// callers serialise every use through the state that owns it. Every error
// text is a French sentence naming the file, the library's own text after
// it in parentheses.
class Base {
public:
    static Resultat<Base> ouvrir(const std::filesystem::path& chemin);
    Base(Base&& autre) noexcept;
    Base(const Base&) = delete;
    Base& operator=(const Base&) = delete;
    Base& operator=(Base&&) = delete;
    ~Base();

    // A batch of statements separated by ';'.
    Resultat<void> executer(std::string_view sql);
    // Prepared once per text and reused.
    Resultat<Requete> preparer(std::string_view sql);
    // The file was opened read-only (the system refused writing).
    bool lecture_seule() const;
    // The library's quick check of every page; nothing is written.
    Resultat<void> verifier_integrite();
    // The full-text index's own check, when the table exists.
    Resultat<void> verifier_index_plein_texte(std::string_view table);
    int64_t changements() const;
    int64_t dernier_id() const;

private:
    explicit Base(sqlite3* db) : m_db(db) {}
    sqlite3* m_db;
    std::unordered_map<std::string, sqlite3_stmt*> m_cache;
};

// "BEGIN DEFERRED" … "COMMIT"; rolled back unless committed.
class Transaction {
public:
    static Resultat<Transaction> commencer(Base& base);
    Transaction(Transaction&& autre) noexcept;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();
    // A failed commit is rolled back before the error is returned.
    Resultat<void> valider();
    void annuler();

private:
    explicit Transaction(Base* b) : m_base(b) {}
    Base* m_base;
};

}  // namespace pixomare
