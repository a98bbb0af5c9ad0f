/*
 * Checks a library left on disk after a run. The SQLite database is opened read-only through a
 * small statement wrapper, and its rows are compared with the captures folder. Each row's source,
 * rendered and thumbnail PNGs must exist and decode. The full-text index count must match the
 * captures count, and answered ids must still have rows. A walk of the folder flags leftover
 * temporary files, bad PNGs, and capture-named files outside the bin that have no row. Faults come
 * back as text lines rather than assertions, so the caller decides how to report them.
 */
#include "outils/bibliotheque_saine.hpp"

#include <sqlite3.h>

#include <fstream>
#include <limits>
#include <map>

#include "captures/captures_inachevees.hpp"
#include "plateforme/fichier_provisoire.hpp"
#include "plateforme/png.hpp"

namespace pixomare::test {
namespace {

namespace fs = std::filesystem;

struct Lecture {
    sqlite3* db = nullptr;
    explicit Lecture(const fs::path& base) { sqlite3_open_v2(base.c_str(), &db, SQLITE_OPEN_READONLY, nullptr); }
    ~Lecture() { sqlite3_close_v2(db); }
    // A prepare failure comes back as a single one-column row starting "erreur : ", so callers
    // meet it as data instead of an exception.
    std::vector<std::vector<std::string>> lignes(const char* sql) {
        std::vector<std::vector<std::string>> r;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            return {{std::string("erreur : ") + sqlite3_errmsg(db)}};
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::vector<std::string> l;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                // Every column is read as text, and SQL NULL becomes an empty string.
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                l.push_back(t ? t : "");
            }
            r.push_back(std::move(l));
        }
        sqlite3_finalize(s);
        return r;
    }
};

// Returns an empty string when the file decodes; otherwise it returns "absent", "vide" or the
// decoder's reason.
std::string png_defaut(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    if (!f) return "absent";
    const std::string octets((std::istreambuf_iterator<char>(f)), {});
    if (octets.empty()) return "vide";
    const auto image =
        decoder_png(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(octets.data()), octets.size()),
                    std::numeric_limits<uint64_t>::max());
    if (!image) return "illisible : " + image.error();
    return "";
}

}  // namespace

fs::path dossier_captures_de(const fs::path& base) {
    Lecture l(base);
    const auto v = l.lignes("SELECT valeur FROM reglages WHERE cle = 'dossier_captures'");
    // No setting row gives an empty path.
    return v.empty() || v[0].empty() ? fs::path() : fs::path(v[0][0]);
}

std::vector<std::string> defauts_bibliotheque(const fs::path& base, const fs::path& dossier,
                                              const std::set<int64_t>& repondues) {
    std::vector<std::string> defauts;
    Lecture l(base);
    const auto integrite = l.lignes("PRAGMA integrity_check");
    // integrity_check yields a single "ok" row when the database is sound. Otherwise only the
    // first reported problem is kept.
    if (integrite.size() != 1 || integrite[0].empty() || integrite[0][0] != "ok")
        defauts.push_back("intégrité : " +
                          (integrite.empty() || integrite[0].empty() ? std::string("?") : integrite[0][0]));
    const auto fts = l.lignes("SELECT count(*) FROM captures_fts");
    const auto nb = l.lignes("SELECT count(*) FROM captures");
    // The two result sets are compared as whole row vectors.
    if (fts != nb) defauts.push_back("index plein texte désaccordé");

    std::set<int64_t> ids;
    std::set<std::string> racines;
    for (const auto& ligne : l.lignes("SELECT id, fichier FROM captures")) {
        // A row without exactly two columns can only be the error line from lignes, and its text
        // is reported as is.
        if (ligne.size() != 2) {
            defauts.push_back(ligne.empty() ? "?" : ligne[0]);
            continue;
        }
        ids.insert(std::stoll(ligne[0]));
        const fs::path source = dossier / ligne[1];
        // The stored name without its last four characters (the extension) is kept as a root, so
        // "a/b.png" gives "a/b". These roots are matched against files found on disk later.
        racines.insert(ligne[1].substr(0, ligne[1].size() - 4));
        // replace_extension turns "x.png" into "x.rendu.png" and "x.vignette.png".
        for (const auto& f : {source, fs::path(source).replace_extension("rendu.png"),
                              fs::path(source).replace_extension("vignette.png")})
            if (const auto d = png_defaut(f); !d.empty())
                defauts.push_back("capture " + ligne[0] + " : " + f.string() + " " + d);
    }
    for (int64_t id : repondues)
        if (!ids.contains(id)) defauts.push_back("capture répondue " + std::to_string(id) + " absente");

    std::error_code e;
    // The error_code overloads end the walk on an unreadable or missing folder instead of
    // throwing.
    for (fs::recursive_directory_iterator it(dossier, e), fin; !e && it != fin; it.increment(e)) {
        if (!it->is_regular_file()) continue;
        const auto relatif = fs::relative(it->path(), dossier).string();
        const auto nom = it->path().filename().string();
        // Only paths starting with "corbeille/" at the top of the folder count as being in the
        // bin.
        const bool corbeille = relatif.rfind("corbeille/", 0) == 0;
        if (cible_du_provisoire(nom)) defauts.push_back("fichier provisoire resté : " + relatif);
        if (nom.ends_with(".png"))
            if (const auto d = png_defaut(it->path()); !d.empty()) defauts.push_back(relatif + " " + d);
        if (!corbeille && est_nom_de_capture(nom)) {
            // The root is the file's folder relative to `dossier`, then "/", then the first 19
            // characters of its name. It must equal a root taken from a row.
            const auto racine = fs::relative(it->path().parent_path(), dossier).string() + "/" + nom.substr(0, 19);
            if (!racines.contains(racine)) defauts.push_back("fichier sans ligne hors de la corbeille : " + relatif);
        }
    }
    return defauts;
}

}  // namespace pixomare::test
