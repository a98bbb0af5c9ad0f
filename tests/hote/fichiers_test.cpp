// File serving rules shared by the asset scheme and the media server: URL
// path decoding, folder grants, byte ranges, MIME types and the policy.
#include <gtest/gtest.h>

#include <fstream>

#include "hote/capacites.hpp"
#include "hote/origine.hpp"
#include "hote/plage.hpp"
#include "hote/politique.hpp"
#include "hote/portee_fichiers.hpp"
#include "outils/dossier_temp.hpp"

using namespace pixomare;
namespace fs = std::filesystem;

TEST(CheminUrl, DecodeOuRefuseCeQuiPourraitDesignerUnAutreFichier) {
    struct Cas {
        const char* brut;
        std::optional<std::string> attendu;
    };
    const Cas cas[] = {
        {"/home/u/a%20b.png", "/home/u/a b.png"},
        {"/home/u/%C3%A9t%C3%A9.png", "/home/u/été.png"},
        {"/home/u/a%25b", "/home/u/a%b"},
        {"/home/u/../etc/passwd", std::nullopt},
        {"/home/u/%2E%2E/etc/passwd", std::nullopt},
        {"/home/u/./x", std::nullopt},
        {"/home/u/a%2Fb", std::nullopt},
        {"/home/u/a%2fb", std::nullopt},
        {"/home/u/a%00b", std::nullopt},
        {"/home//u", std::nullopt},
        {"/home/u/", std::nullopt},
        {"home/u", std::nullopt},
        {"", std::nullopt},
        {"/home/u/a%2", std::nullopt},
        {"/home/u/a%zz", std::nullopt},
    };
    for (const auto& c : cas) {
        const auto r = decoder_chemin_url(c.brut);
        if (c.attendu) {
            ASSERT_TRUE(r.has_value()) << c.brut;
            EXPECT_EQ(*r, *c.attendu) << c.brut;
        } else {
            EXPECT_FALSE(r.has_value()) << c.brut;
        }
    }
}

TEST(Plage, LitLesFormesDUnePlageUnique) {
    using G = PlageDemandee::Genre;
    struct Cas {
        std::optional<std::string> entete;
        uint64_t taille;
        G genre;
        uint64_t debut = 0, fin = 0;
    };
    const Cas cas[] = {
        {std::nullopt, 100, G::entiere},
        {"bytes=0-9", 100, G::partielle, 0, 9},
        {"bytes=10-", 100, G::partielle, 10, 99},
        {"bytes=90-200", 100, G::partielle, 90, 99},
        {"bytes=-10", 100, G::partielle, 90, 99},
        {"bytes=-500", 100, G::partielle, 0, 99},
        {"bytes=100-", 100, G::insatisfiable},
        {"bytes=-0", 100, G::insatisfiable},
        {"bytes=0-", 0, G::insatisfiable},
        {"bytes=99999999999999999999999-", 100, G::insatisfiable},
        {"bytes=5-99999999999999999999999", 100, G::partielle, 5, 99},
        {"bytes=9-5", 100, G::entiere},
        {"bytes=0-1,5-6", 100, G::entiere},
        {"octets=0-1", 100, G::entiere},
        {"bytes=a-b", 100, G::entiere},
    };
    for (const auto& c : cas) {
        const auto p = lire_plage(c.entete, c.taille);
        EXPECT_EQ(p.genre, c.genre) << c.entete.value_or("(aucun)");
        if (c.genre == G::partielle) {
            EXPECT_EQ(p.plage.debut, c.debut) << *c.entete;
            EXPECT_EQ(p.plage.fin, c.fin) << *c.entete;
        }
    }
}

namespace {

struct Arbre {
    test::DossierTemp d;
    fs::path racine = d / "Images" / "Pixomare";
    Arbre() {
        fs::create_directories(racine / "2024-05");
        fs::create_directories(d / "Images" / "Pixomare2");
        std::ofstream(racine / "2024-05" / "a.png") << "png";
        std::ofstream(d / "Images" / "Pixomare2" / "b.png") << "autre";
        std::ofstream(d / "secret.txt") << "secret";
        // A link inside the granted folder that leads out of it.
        fs::create_symlink(d / "secret.txt", racine / "lien.txt");
        fs::create_directory_symlink(d / "Images" / "Pixomare2", racine / "lien-dossier");
    }
};

}  // namespace

TEST(PorteeFichiers, RienAvantLAccordPuisSeulementSousLeDossierAccorde) {
    Arbre a;
    PorteeFichiers portee;
    const auto fichier = a.racine / "2024-05" / "a.png";
    ASSERT_FALSE(portee.resoudre(fichier).has_value());
    EXPECT_EQ(portee.resoudre(fichier).error(), RefusFichier::interdit);

    portee.autoriser_dossier(a.racine);
    ASSERT_TRUE(portee.resoudre(fichier).has_value());
    EXPECT_EQ(*portee.resoudre(fichier), fs::canonical(fichier));

    EXPECT_EQ(portee.resoudre(a.d / "Images" / "Pixomare2" / "b.png").error(), RefusFichier::interdit) << "sibling prefix";
    EXPECT_EQ(portee.resoudre(a.racine / "lien.txt").error(), RefusFichier::interdit) << "link out of the folder";
    EXPECT_EQ(portee.resoudre(a.racine / "lien-dossier" / "b.png").error(), RefusFichier::interdit);
    EXPECT_EQ(portee.resoudre(a.racine / ".." / "Pixomare2" / "b.png").error(), RefusFichier::interdit);
    EXPECT_EQ(portee.resoudre(a.racine / "absent.png").error(), RefusFichier::introuvable);
    EXPECT_EQ(portee.resoudre(a.d / "absent.png").error(), RefusFichier::interdit);
}

TEST(PorteeFichiers, UnDossierAccordeParUnLienOuCreePlusTardSert) {
    Arbre a;
    PorteeFichiers portee;
    fs::create_directory_symlink(a.racine, a.d / "raccourci");
    portee.autoriser_dossier(a.d / "raccourci");
    EXPECT_TRUE(portee.resoudre(a.racine / "2024-05" / "a.png").has_value());

    portee.autoriser_dossier(a.d / "Videos" / "Pixomare");
    fs::create_directories(a.d / "Videos" / "Pixomare");
    std::ofstream(a.d / "Videos" / "Pixomare" / "v.mp4") << "mp4";
    EXPECT_TRUE(portee.resoudre(a.d / "Videos" / "Pixomare" / "v.mp4").has_value());
}

TEST(ReponseFichier, StatutsEtEntetes) {
    Arbre a;
    PorteeFichiers portee;
    portee.autoriser_dossier(a.racine);
    const std::string url = (a.racine / "2024-05" / "a.png").string();

    auto r = repondre_fichier(portee, "GET", url, std::nullopt);
    EXPECT_EQ(r.statut, 200);
    EXPECT_EQ(r.longueur, 3u);
    EXPECT_TRUE(r.avec_corps);
    EXPECT_NE(std::find(r.entetes.begin(), r.entetes.end(), std::pair<std::string, std::string>("Content-Type", "image/png")),
              r.entetes.end());

    r = repondre_fichier(portee, "GET", url, "bytes=1-");
    EXPECT_EQ(r.statut, 206);
    EXPECT_EQ(r.debut, 1u);
    EXPECT_EQ(r.longueur, 2u);
    EXPECT_NE(std::find(r.entetes.begin(), r.entetes.end(), std::pair<std::string, std::string>("Content-Range", "bytes 1-2/3")),
              r.entetes.end());

    r = repondre_fichier(portee, "GET", url, "bytes=3-");
    EXPECT_EQ(r.statut, 416);
    EXPECT_FALSE(r.avec_corps);

    r = repondre_fichier(portee, "HEAD", url, std::nullopt);
    EXPECT_EQ(r.statut, 200);
    EXPECT_EQ(r.longueur, 3u);
    EXPECT_FALSE(r.avec_corps);

    EXPECT_EQ(repondre_fichier(portee, "POST", url, std::nullopt).statut, 405);
    EXPECT_EQ(repondre_fichier(portee, "GET", url + "%2F", std::nullopt).statut, 400);
    EXPECT_EQ(repondre_fichier(portee, "GET", (a.racine / "2024-05").string(), std::nullopt).statut, 404) << "a folder";
    EXPECT_EQ(repondre_fichier(portee, "GET", (a.d / "secret.txt").string(), std::nullopt).statut, 403);
}

TEST(TypeMime, ParExtension) {
    EXPECT_EQ(type_mime("/a/b.PNG"), "image/png");
    EXPECT_EQ(type_mime("/a/b.mp4"), "video/mp4");
    EXPECT_EQ(type_mime("/a/b.gif"), "image/gif");
    EXPECT_EQ(type_mime("/a/b.souris.json"), "application/json");
    EXPECT_EQ(type_mime("/a/b"), "application/octet-stream");
}

TEST(Politique, JointLesDirectivesEtAjouteLOrigineDesMedias) {
    const std::map<std::string, std::string> d{{"default-src", "'self'"}, {"media-src", "'self' asset:"}};
    EXPECT_EQ(politique_contenu(d, ""), "default-src 'self'; media-src 'self' asset:");
    EXPECT_EQ(politique_contenu(d, "http://127.0.0.1:4000"), "default-src 'self'; media-src 'self' asset: http://127.0.0.1:4000");
    EXPECT_EQ(politique_contenu({{"default-src", "'self'"}}, "http://127.0.0.1:4000"),
              "default-src 'self'; media-src 'self' http://127.0.0.1:4000");
}

TEST(Origine, SeulesNosPagesSontDeConfiance) {
    EXPECT_TRUE(est_page_de_confiance("pixomare://app/index.html#galerie"));
    EXPECT_FALSE(est_page_de_confiance("pixomare://app"));
    EXPECT_FALSE(est_page_de_confiance("pixomare://application/index.html"));
    EXPECT_FALSE(est_page_de_confiance("pixomare://app.exemple/index.html"));
    EXPECT_FALSE(est_page_de_confiance("asset://localhost/tmp/a.html"));
    EXPECT_FALSE(est_page_de_confiance("http://127.0.0.1:4000/x"));
    EXPECT_TRUE(navigation_permise("about:blank"));
    EXPECT_FALSE(navigation_permise("https://exemple.fr/"));
    EXPECT_FALSE(navigation_permise("data:text/html,x"));
    EXPECT_NE(jeton_aleatoire(), jeton_aleatoire());
    EXPECT_EQ(jeton_aleatoire().size(), 32u);
}

TEST(Capacites, ParLabel) {
    for (const char* l : {"pastille", "principale", "epingle-1", "epingle-42", "video-barre", "video-camera", "video-dessin"})
        EXPECT_TRUE(peut_deplacer(l)) << l;
    for (const char* l : {"capture-selection", "vignettes", "epingle-", "epingle", "pastille2", ""})
        EXPECT_FALSE(peut_deplacer(l)) << l;
    EXPECT_TRUE(peut_confirmer("pastille"));
    EXPECT_TRUE(peut_confirmer("principale"));
    EXPECT_FALSE(peut_confirmer("vignettes"));
    EXPECT_FALSE(peut_confirmer("epingle-1"));
    EXPECT_TRUE(peut_filmer("video-camera"));
    EXPECT_FALSE(peut_filmer("principale"));
}
