// The program as a plain build (no tests) opens no control socket; the test
// build, run the same way, does, which shows the check would see one.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "outils/dossier_temp.hpp"
#include "outils/processus.hpp"

using namespace pixomare;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The Unix sockets the process has bound, by path.
std::vector<std::string> sockets_de(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/net/unix");
    std::vector<std::string> chemins;
    std::string ligne;
    std::getline(f, ligne);
    while (std::getline(f, ligne)) {
        const auto espace = ligne.rfind(' ');
        if (espace != std::string::npos && ligne.find('/', espace) != std::string::npos)
            chemins.push_back(ligne.substr(espace + 1));
    }
    return chemins;
}

struct Demarre {
    test::DossierTemp d;
    std::unique_ptr<test::Processus> p;

    explicit Demarre(const char* programme) {
        p = std::make_unique<test::Processus>(
            programme, std::vector<std::string>{},
            std::map<std::string, std::optional<std::string>>{{"XDG_DATA_HOME", (d / "donnees").string()},
                                                              {"XDG_CONFIG_HOME", (d / "config").string()},
                                                              {"HOME", d.chemin().string()},
                                                              {"XDG_RUNTIME_DIR", d.chemin().string()},
                                                              {"PIXOMARE_INSTANCE", std::nullopt}},
            d / "p");
    }
    ~Demarre() {
        p->signaler(SIGTERM);
        p->attendre(20s);
    }
    // The web host, and with it any channel, is built before the set-up
    // opens the database in its write-ahead mode.
    bool pret() const { return fs::exists(d / "donnees" / "fr.talvene.pixomare" / "pixomare.db-wal"); }
    // Ours only: other tests' programs run beside.
    bool socket_ouvert(std::string_view nom) const {
        for (const auto& s : sockets_de(p->pid()))
            if (s.rfind(d.chemin().string(), 0) == 0 && s.find(nom) != std::string::npos) return true;
        return false;
    }
    bool controle_ouvert() const {
        return fs::exists(d / "fr.talvene.pixomare.controle") || socket_ouvert(".controle");
    }
};

}  // namespace

TEST(SansControle, UneConstructionSansTestsNOuvreAucunSocketDeControle) {
    {
        Demarre avec(PIXOMARE_BINAIRE);
        ASSERT_TRUE(test::attendre_que([&] { return avec.controle_ouvert(); })) << avec.p->sortie_erreur();
    }
    Demarre sans(PIXOMARE_BINAIRE_SANS_CONTROLE);
    ASSERT_TRUE(test::attendre_que([&] { return sans.pret(); })) << sans.p->sortie_erreur();
    // The instance socket shows the listing works.
    ASSERT_TRUE(test::attendre_que([&] { return sans.socket_ouvert("fr.talvene.pixomare.sock"); }));
    EXPECT_FALSE(sans.controle_ouvert());
    EXPECT_FALSE(sans.p->attendre(0ms).has_value()) << sans.p->sortie_erreur();
}
