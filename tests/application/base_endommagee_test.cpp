// A damaged or unwritable database stops the start with a French cause and
// is left byte for byte as found; an empty file becomes a new database.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>

#include "application/schema.hpp"
#include "contexte/reglages.hpp"
#include "outils/dossier_temp.hpp"
#include "outils/processus.hpp"

using namespace pixomare;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Damage offsets assume 4096-byte pages: page n starts at byte (n - 1) * PAGE.
constexpr std::size_t PAGE = 4096;

// Reads the whole file as raw bytes; a missing file gives an empty string, because the stream
// fails and the iterator range is empty.
std::string lire(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Creates the parent folders first, then truncates, so the file holds exactly these bytes.
void ecrire(const fs::path& p, const std::string& octets) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << octets;
}

// Besides the bytes, keeps the root page numbers of the captures table and of the reglages unique
// index, which the damage cases overwrite.
struct BaseSaine {
    std::string octets;
    int64_t page_captures = 0;
    int64_t page_index = 0;
};

// A real database of the program with enough rows to span many pages,
// closed (so its log is folded into the file), read back as bytes.
BaseSaine base_saine(const fs::path& dossier) {
    BaseSaine b;
    {
        auto o = ouvrir_base(dossier);
        // Throws rather than using ASSERT, because gtest's ASSERT macros only work in functions
        // returning void.
        if (!o) throw std::runtime_error(o.error());
        if (!poser_schema(o->base)) throw std::runtime_error("schéma");
        const std::string long_texte(600, 'n');
        // 120 captures and 120 settings, each carrying 600 bytes of text, give about 144 000
        // bytes: well over the 20 pages asserted at 154, with both b-trees past page 1.
        for (int i = 0; i < 120; ++i) {
            (void)o->base.executer(
                "INSERT INTO captures (cree_le, modifie_le, fichier, largeur, hauteur, note) VALUES "
                "('2026-12-14T20:15:30', '2026-12-14T20:15:30', '2026-12/" +
                std::to_string(i) + ".png', 10, 10, '" + long_texte + "')");
            (void)ecrire_reglage(o->base, "cle_" + std::to_string(i), long_texte);
        }
        // rootpage in sqlite_schema is the first page of each b-tree; the loop stores it in
        // page_captures or page_index depending on the row's name.
        auto q = o->base.preparer(
            "SELECT name, rootpage FROM sqlite_schema WHERE name IN ('captures', 'sqlite_autoindex_reglages_1')");
        while (*q->pas()) (q->texte(0) == "captures" ? b.page_captures : b.page_index) = q->entier(1);
    }
    b.octets = lire(dossier / "pixomare.db");
    return b;
}

struct Cas {
    const char* nom;
    const char* cause;  // a fragment of the French cause
};

// Each case gets its own temporary folder, so a permission change or damaged file never leaks into
// the next case. With PIXOMARE_INSTANCE given as nullopt, the database is expected under the
// normal identifier's folder.
struct Bac {
    test::DossierTemp d;
    fs::path donnees = d / "donnees" / "fr.talvene.pixomare";
    fs::path base = donnees / "pixomare.db";

    std::map<std::string, std::optional<std::string>> env() const {
        return {{"XDG_DATA_HOME", (d / "donnees").string()},
                {"XDG_CONFIG_HOME", (d / "config").string()},
                {"XDG_RUNTIME_DIR", d.chemin().string()},
                {"PIXOMARE_INSTANCE", std::nullopt}};
    }

    // Root writes anywhere: the program runs without that privilege, as a
    // user would.
    std::unique_ptr<test::Processus> lancer() const {
        // Run as root, setpriv drops the capabilities that bypass file permissions, so the
        // read-only cases fail as they would for a user.
        if (::geteuid() != 0)
            return std::make_unique<test::Processus>(PIXOMARE_BINAIRE, std::vector<std::string>{}, env(), d / "p");
        return std::make_unique<test::Processus>(
            "/usr/bin/setpriv",
            std::vector<std::string>{"--bounding-set", "-dac_override,-dac_read_search,-fowner", "--inh-caps=-all",
                                     "--", PIXOMARE_BINAIRE},
            env(), d / "p");
    }
};

}  // namespace

TEST(BaseEndommagee, ChaqueDegatArreteLeDemarrageEnFrancaisSansToucherAuFichier) {
    test::DossierTemp modele;
    const BaseSaine saine = base_saine(modele.chemin());
    // Guards the damage offsets: the file must be large enough, and both root pages must lie past
    // page 1, so damaging them leaves the header readable.
    ASSERT_GT(saine.octets.size(), 20 * PAGE);
    ASSERT_GT(saine.page_captures, 1);
    ASSERT_GT(saine.page_index, 1);

    // Converts a page number into a byte offset; for example, page 3 starts at 2 * 4096 = 8192.
    const auto page = [&](int64_t n) { return static_cast<std::size_t>(n - 1) * PAGE; };
    const Cas cas[] = {
        {"pas une base", "n'est pas une base de données"},    {"tronquée", "est endommagée"},
        {"page de table à zéro", "est endommagée"},           {"page d'index abîmée", "est endommagée"},
        {"fichier en lecture seule", "est en lecture seule"}, {"dossier en lecture seule", "refuse l'écriture"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        Bac bac;
        std::string octets = saine.octets;
        const std::string nom = c.nom;
        // 12 288 bytes of 'x', with no database header at all.
        if (nom == "pas une base") octets = std::string(3 * PAGE, 'x');
        // Half the size, rounded down to whole pages; for example, 100 000 bytes gives 50 000 /
        // 4096 = 12 pages, so 49 152 bytes are kept.
        if (nom == "tronquée") octets.resize(octets.size() / 2 / PAGE * PAGE);
        if (nom == "page de table à zéro") std::fill_n(octets.begin() + page(saine.page_captures), PAGE, '\0');
        // XOR with 0x5A changes every byte of the index root page while keeping the file's length.
        if (nom == "page d'index abîmée")
            for (std::size_t i = 0; i < PAGE; ++i) octets[page(saine.page_index) + i] ^= 0x5A;
        ecrire(bac.base, octets);
        if (nom == "fichier en lecture seule") fs::permissions(bac.base, fs::perms::owner_read | fs::perms::group_read);
        // With replace, the owner keeps only read and exec: the folder can be listed, but no file
        // can be created in it.
        if (nom == "dossier en lecture seule")
            fs::permissions(bac.donnees, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);

        auto p = bac.lancer();
        const auto code = p->attendre(30s);
        // Permissions are restored as soon as the process has ended and before any ASSERT can
        // leave the loop, so the folder is not left read-only.
        fs::permissions(bac.donnees, fs::perms::owner_all);
        ASSERT_TRUE(code.has_value()) << "the start must stop";
        EXPECT_NE(*code, 0);
        // Exit code 2 is the refusal of PIXOMARE_INSTANCE, so a damaged database must stop with
        // some other non-zero code.
        EXPECT_NE(*code, 2);
        const std::string erreur = p->sortie_erreur();
        // The toolkit may write its own warnings first (an absent accessibility bus).
        const auto ligne =
            erreur.find("Pixomare n'a pas pu démarrer: Base " + bac.base.string() + " impossible à ouvrir : ");
        // The message must start a line: either at offset 0 or right after a newline. The 0 check
        // comes first, so erreur[-1] is never read.
        EXPECT_TRUE(ligne == 0 || (ligne != std::string::npos && erreur[ligne - 1] == '\n')) << erreur;
        EXPECT_NE(erreur.find(c.cause), std::string::npos) << erreur;
        // Compared with the bytes written by this case, not the healthy model, so any write by the
        // program shows.
        EXPECT_TRUE(lire(bac.base) == octets) << "the file's bytes changed";
    }
}

TEST(BaseEndommagee, UnFichierVideDevientUneBaseNeuve) {
    Bac bac;
    ecrire(bac.base, "");
    auto p = bac.lancer();
    // Waits until the program has filled the empty file; SIGTERM must then end it with exit code
    // 0.
    ASSERT_TRUE(test::attendre_que([&] { return fs::file_size(bac.base) > 0; })) << p->sortie_erreur();
    p->signaler(SIGTERM);
    EXPECT_EQ(p->attendre(20s), 0) << p->sortie_erreur();
    auto o = ouvrir_base(bac.donnees);
    ASSERT_TRUE(o) << o.error();
    auto q = o->base.preparer(
        "SELECT count(*) FROM sqlite_schema WHERE name IN ('reglages', 'captures', 'scenes', 'captures_fts')");
    ASSERT_TRUE(*q->pas());
    // All four names must exist: the three tables and the full-text table.
    EXPECT_EQ(q->entier(0), 4);
}
