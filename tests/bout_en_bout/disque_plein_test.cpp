// A full disk under the captures folder (a small tmpfs) during a capture and
// during an edit: a French error, the edited capture's previous images
// intact, nothing partial left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>

#include <fstream>

#include "application/schema.hpp"
#include "contexte/reglages.hpp"
#include "outils/bibliotheque_saine.hpp"
#include "outils/pilote.hpp"
#include "outils/xvfb.hpp"

using namespace pixomare;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr const char* PASTILLE = "pastille";

// The whole file as raw bytes, for byte-for-byte comparison.
std::string lire(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Regular files under dossier as sorted relative paths, so two listings compare equal whatever
// order the directory walk returns.
std::vector<std::string> fichiers(const fs::path& dossier) {
    std::vector<std::string> v;
    for (const auto& e : fs::recursive_directory_iterator(dossier))
        if (e.is_regular_file()) v.push_back(fs::relative(e.path(), dossier).string());
    std::sort(v.begin(), v.end());
    return v;
}

// Writes until the disk refuses; the filler stays.
void remplir(const fs::path& fichier) {
    std::ofstream f(fichier, std::ios::binary);
    const std::string bloc(4096, 'r');
    // Keeps going while both the write and the flush succeed; flushing every 4096-byte block makes
    // the full-disk failure show inside the loop rather than only at close.
    while (f.write(bloc.data(), bloc.size()) && f.flush()) {
    }
}

// An 8 MiB tmpfs mounted at point for the test's lifetime; monte records whether mounting worked,
// since it needs privileges.
struct PetitDisque {
    fs::path point;
    bool monte = false;
    explicit PetitDisque(fs::path p) : point(std::move(p)) {
        fs::create_directories(point);
        monte = ::mount("tmpfs", point.c_str(), "tmpfs", 0, "size=8m") == 0;
    }
    ~PetitDisque() {
        // Detaches lazily, so the unmount goes through even while files under it are still open.
        if (monte) ::umount2(point.c_str(), MNT_DETACH);
    }
};

}  // namespace

TEST(DisquePlein, UneCaptureEtUneRetoucheEchouentEnFrancaisSansRienAbimer) {
    test::Pilote px;
    PetitDisque disque(px.d / "petit");
    if (!disque.monte) GTEST_SKIP() << "a tmpfs cannot be mounted here (needs root)";
    const fs::path dossier = disque.point / "Captures";
    const fs::path donnees = px.d / "donnees" / "fr.talvene.pixomare";
    {
        // The database and its captures folder setting are written before the program starts, so
        // its first capture already lands on the small disk.
        fs::create_directories(donnees);
        auto o = ouvrir_base(donnees);
        ASSERT_TRUE(o) << o.error();
        ASSERT_TRUE(poser_schema(o->base));
        ASSERT_TRUE(ecrire_reglage(o->base, "dossier_captures", dossier.string()));
    }
    test::XvfbPrive x{"800x600x24"};
    test::ClientX(x.affichage()).poser_fond(test::motif_test(800, 600));
    fs::create_directories(px.d / "maison");
    px.p = std::make_unique<test::Processus>(
        PIXOMARE_BINAIRE, std::vector<std::string>{},
        std::map<std::string, std::optional<std::string>>{{"DISPLAY", x.affichage()},
                                                          {"HOME", (px.d / "maison").string()},
                                                          {"XDG_RUNTIME_DIR", px.d.chemin().string()},
                                                          {"XDG_DATA_HOME", (px.d / "donnees").string()},
                                                          {"XDG_CONFIG_HOME", (px.d / "config").string()},
                                                          {"PIXOMARE_INSTANCE", std::nullopt}},
        px.d / "pixomare");
    px.connecter(px.d / "fr.talvene.pixomare.controle");
    // The pill answering means the program is set up and can be called.
    ASSERT_TRUE(px.attendre(PASTILLE, "return !!window.__PIXOMARE__;", 30s)) << px.p->sortie_erreur();

    const Json premiere = px.appeler(PASTILLE, "captures_ecran_entier", Json::object());
    ASSERT_TRUE(premiere.contains("ok")) << premiere.dump();
    const int64_t id = premiere["ok"]["id"].get<int64_t>();
    const auto avant = fichiers(dossier);
    // One capture leaves three files in the folder; their names and bytes are kept to compare
    // after the failures.
    ASSERT_EQ(avant.size(), 3u);
    std::map<std::string, std::string> octets;
    for (const auto& f : avant) octets[f] = lire(dossier / f);

    // Fills what is left of the tmpfs; the filler is removed later to give room back.
    remplir(disque.point / "remplissage");

    const Json capture = px.appeler(PASTILLE, "captures_ecran_entier", Json::object());
    ASSERT_TRUE(capture.contains("erreur")) << capture.dump();
    const std::string e1 = capture["erreur"].get<std::string>();
    // The error must start by naming the write into the captures folder.
    EXPECT_EQ(e1.rfind("Écriture de " + dossier.string(), 0), 0u) << e1;
    EXPECT_NE(e1.find("le disque est plein"), std::string::npos) << e1;

    const Json retouche =
        px.appeler(PASTILLE, "captures_modifier", {{"id", id}, {"formes", Json::array()}, {"orientation", 1}});
    ASSERT_TRUE(retouche.contains("erreur")) << retouche.dump();
    const std::string e2 = retouche["erreur"].get<std::string>();
    EXPECT_NE(e2.find("le disque est plein"), std::string::npos) << e2;

    // Exactly the first capture's three files, byte for byte.
    EXPECT_EQ(fichiers(dossier), avant);
    // Each earlier file still holds exactly its first bytes.
    for (const auto& [f, o] : octets) EXPECT_TRUE(lire(dossier / f) == o) << f;
    const fs::path base = donnees / "pixomare.db";
    // The library check, told that only the first capture was answered, finds no defect.
    EXPECT_TRUE(test::defauts_bibliotheque(base, dossier, {id}).empty());

    // Room again: the same edit goes through.
    fs::remove(disque.point / "remplissage");
    const Json refaite =
        px.appeler(PASTILLE, "captures_modifier", {{"id", id}, {"formes", Json::array()}, {"orientation", 1}});
    EXPECT_TRUE(refaite.contains("ok")) << refaite.dump();

    // The control connection is dropped before SIGTERM; an exit code of 0 then shows a normal
    // shutdown.
    px.c.reset();
    px.p->signaler(SIGTERM);
    EXPECT_EQ(px.p->attendre(20s), 0) << px.p->sortie_erreur();
}
