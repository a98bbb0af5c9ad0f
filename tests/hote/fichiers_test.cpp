// File serving rules shared by the asset scheme and the media server: URL
// path decoding, folder grants, byte ranges, MIME types and the policy.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <thread>

#include "hote/capacites.hpp"
#include "hote/origine.hpp"
#include "hote/ouverture_sous.hpp"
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
    // Escapes decode to UTF-8 bytes and %25 to a literal %. A relative or empty path, an empty, .
    // or .. segment (encoded ones too), an encoded slash in either case, an encoded NUL, a
    // trailing slash or a broken escape refuses the whole path.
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
        // A refusal is std::nullopt; nothing is partly decoded.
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
    // Traced on 100 bytes: an open end stops at 99, and a too-far end is clamped (90-200 gives
    // 90-99). A suffix -10 gives 90-99, and one longer than the file gives 0-99. A start at or
    // past the size, -0, an empty file or a start beyond 64 bits is unsatisfiable, while an end
    // beyond 64 bits is clamped. A reversed range, several ranges, another unit or non-digits fall
    // back to the whole file.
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
        // debut and fin are inclusive and are only checked for partielle.
        if (c.genre == G::partielle) {
            EXPECT_EQ(p.plage.debut, c.debut) << *c.entete;
            EXPECT_EQ(p.plage.fin, c.fin) << *c.entete;
        }
    }
}

namespace {

// The granted folder Pixomare holds a.png; the sibling Pixomare2 starts with the same name, so a
// bare string prefix test would match it.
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
        // A folder link from inside the granted folder to its sibling.
        fs::create_directory_symlink(d / "Images" / "Pixomare2", racine / "lien-dossier");
    }
};

}  // namespace

TEST(PorteeFichiers, RienAvantLAccordPuisSeulementSousLeDossierAccorde) {
    Arbre a;
    PorteeFichiers portee;
    const auto fichier = a.racine / "2024-05" / "a.png";
    // Before any grant every path is interdit, even an existing file.
    ASSERT_FALSE(portee.ouvrir(fichier).has_value());
    EXPECT_EQ(portee.ouvrir(fichier).error(), RefusFichier::interdit);

    // A grant given with a trailing slash still covers the files below it.
    portee.autoriser_dossier(a.racine.string() + "/");
    ASSERT_TRUE(portee.ouvrir(fichier).has_value());

    // Pixomare2 starts with Pixomare's name but lies outside it.
    EXPECT_EQ(portee.ouvrir(a.d / "Images" / "Pixomare2" / "b.png").error(), RefusFichier::interdit)
        << "sibling prefix";
    EXPECT_EQ(portee.ouvrir(a.racine / "lien.txt").error(), RefusFichier::interdit) << "link out of the folder";
    EXPECT_EQ(portee.ouvrir(a.racine / "lien-dossier" / "b.png").error(), RefusFichier::interdit);
    // The .. is resolved, so stepping out and into the sibling is refused.
    EXPECT_EQ(portee.ouvrir(a.racine / ".." / "Pixomare2" / "b.png").error(), RefusFichier::interdit);
    // Missing inside the grant is introuvable, while missing outside it is interdit, so nothing is
    // revealed about files beyond the granted folders.
    EXPECT_EQ(portee.ouvrir(a.racine / "absent.png").error(), RefusFichier::introuvable);
    EXPECT_EQ(portee.ouvrir(a.d / "absent.png").error(), RefusFichier::interdit);
}

TEST(PorteeFichiers, UnDossierAccordeParUnLienOuCreePlusTardSert) {
    Arbre a;
    PorteeFichiers portee;
    // A grant through a link covers the folder it points to: the real path of a.png is accepted.
    fs::create_directory_symlink(a.racine, a.d / "raccourci");
    portee.autoriser_dossier(a.d / "raccourci");
    EXPECT_TRUE(portee.ouvrir(a.racine / "2024-05" / "a.png").has_value());

    // A grant may name a folder that does not exist yet; a file made there afterwards is served.
    portee.autoriser_dossier(a.d / "Videos" / "Pixomare");
    fs::create_directories(a.d / "Videos" / "Pixomare");
    std::ofstream(a.d / "Videos" / "Pixomare" / "v.mp4") << "mp4";
    EXPECT_TRUE(portee.ouvrir(a.d / "Videos" / "Pixomare" / "v.mp4").has_value());
}

TEST(ReponseFichier, StatutsEtEntetes) {
    Arbre a;
    PorteeFichiers portee;
    portee.autoriser_dossier(a.racine);
    const std::string url = (a.racine / "2024-05" / "a.png").string();

    // A full GET of the 3-byte file: 200, length 3, a body, and the type taken from the extension.
    auto r = repondre_fichier(portee, "GET", url, std::nullopt);
    EXPECT_EQ(r.statut, 200);
    EXPECT_EQ(r.longueur, 3u);
    EXPECT_TRUE(r.avec_corps);
    EXPECT_NE(
        std::find(r.entetes.begin(), r.entetes.end(), std::pair<std::string, std::string>("Content-Type", "image/png")),
        r.entetes.end());

    // bytes=1- on 3 bytes covers bytes 1 to 2: 206, start 1, length 2, Content-Range bytes 1-2/3.
    r = repondre_fichier(portee, "GET", url, "bytes=1-");
    EXPECT_EQ(r.statut, 206);
    EXPECT_EQ(r.debut, 1u);
    EXPECT_EQ(r.longueur, 2u);
    EXPECT_NE(std::find(r.entetes.begin(), r.entetes.end(),
                        std::pair<std::string, std::string>("Content-Range", "bytes 1-2/3")),
              r.entetes.end());

    // A start equal to the size gives 416 with no body.
    r = repondre_fichier(portee, "GET", url, "bytes=3-");
    EXPECT_EQ(r.statut, 416);
    EXPECT_FALSE(r.avec_corps);

    // HEAD reports the same length but sends no body.
    r = repondre_fichier(portee, "HEAD", url, std::nullopt);
    EXPECT_EQ(r.statut, 200);
    EXPECT_EQ(r.longueur, 3u);
    EXPECT_FALSE(r.avec_corps);

    // Status by failure: another method 405, an undecodable path 400, a folder 404, a path outside
    // the grant 403.
    EXPECT_EQ(repondre_fichier(portee, "POST", url, std::nullopt).statut, 405);
    EXPECT_EQ(repondre_fichier(portee, "GET", url + "%2F", std::nullopt).statut, 400);
    EXPECT_EQ(repondre_fichier(portee, "GET", (a.racine / "2024-05").string(), std::nullopt).statut, 404) << "a folder";
    EXPECT_EQ(repondre_fichier(portee, "GET", (a.d / "secret.txt").string(), std::nullopt).statut, 403);
}

TEST(TypeMime, ParExtension) {
    // The extension is matched without regard to case and only the last one counts; a name without
    // an extension gives application/octet-stream.
    EXPECT_EQ(type_mime("/a/b.PNG"), "image/png");
    EXPECT_EQ(type_mime("/a/b.mp4"), "video/mp4");
    EXPECT_EQ(type_mime("/a/b.gif"), "image/gif");
    EXPECT_EQ(type_mime("/a/b.souris.json"), "application/json");
    EXPECT_EQ(type_mime("/a/b"), "application/octet-stream");
}

TEST(Politique, JointLesDirectivesEtAjouteLOrigineDesMedias) {
    // Directives are joined with "; " in the map's key order; a non-empty media origin is appended
    // to media-src, which is created when absent. An empty origin changes nothing.
    const std::map<std::string, std::string> d{{"default-src", "'self'"}, {"media-src", "'self' asset:"}};
    EXPECT_EQ(politique_contenu(d, ""), "default-src 'self'; media-src 'self' asset:");
    EXPECT_EQ(politique_contenu(d, "http://127.0.0.1:4000"),
              "default-src 'self'; media-src 'self' asset: http://127.0.0.1:4000");
    EXPECT_EQ(politique_contenu({{"default-src", "'self'"}}, "http://127.0.0.1:4000"),
              "default-src 'self'; media-src 'self' http://127.0.0.1:4000");
}

TEST(Origine, SeulesNosPagesSontDeConfiance) {
    // Only the exact app host with a path counts; a bare scheme and host, a longer or dotted host,
    // and other schemes are refused.
    EXPECT_TRUE(est_page_de_confiance("pixomare://app/index.html#galerie"));
    EXPECT_FALSE(est_page_de_confiance("pixomare://app"));
    EXPECT_FALSE(est_page_de_confiance("pixomare://application/index.html"));
    EXPECT_FALSE(est_page_de_confiance("pixomare://app.exemple/index.html"));
    EXPECT_FALSE(est_page_de_confiance("asset://localhost/tmp/a.html"));
    EXPECT_FALSE(est_page_de_confiance("http://127.0.0.1:4000/x"));
    // Navigation is allowed to about:blank but not to a web URL or a data URL.
    EXPECT_TRUE(navigation_permise("about:blank"));
    EXPECT_FALSE(navigation_permise("https://exemple.fr/"));
    EXPECT_FALSE(navigation_permise("data:text/html,x"));
    // Two tokens differ from each other, and each is 32 characters long.
    EXPECT_NE(jeton_aleatoire(), jeton_aleatoire());
    EXPECT_EQ(jeton_aleatoire().size(), 32u);
}

TEST(Capacites, ParLabel) {
    // The listed labels and numbered epingle- labels may move; epingle- alone, epingle, a suffixed
    // pastille and the empty label may not.
    for (const char* l :
         {"pastille", "principale", "epingle-1", "epingle-42", "video-barre", "video-camera", "video-dessin"})
        EXPECT_TRUE(peut_deplacer(l)) << l;
    for (const char* l : {"capture-selection", "vignettes", "epingle-", "epingle", "pastille2", ""})
        EXPECT_FALSE(peut_deplacer(l)) << l;
    // Among the labels checked, only pastille and principale may confirm, and only video-camera
    // may film.
    EXPECT_TRUE(peut_confirmer("pastille"));
    EXPECT_TRUE(peut_confirmer("principale"));
    EXPECT_FALSE(peut_confirmer("vignettes"));
    EXPECT_FALSE(peut_confirmer("epingle-1"));
    EXPECT_TRUE(peut_filmer("video-camera"));
    EXPECT_FALSE(peut_filmer("principale"));
}

namespace {

// A granted folder holding every kind of file a page must not get through
// it, next to an outside folder holding the secret.
struct Pieges {
    test::DossierTemp d;
    fs::path racine = d / "racine", dehors = d / "dehors";
    // mknod needs privileges this test may lack; when it fails, the device case is skipped.
    bool avec_peripherique = false;
    // Inside racine: a hard link to an outside file, a FIFO, a socket, a character device when
    // possible, a file link and a folder link leading out, and a folder link that stays inside.
    Pieges() {
        fs::create_directories(racine / "sous");
        fs::create_directories(dehors);
        std::ofstream(racine / "sous" / "ok.png") << "dedans";
        std::ofstream(dehors / "secret.txt") << "SECRET";
        std::ofstream(dehors / "lie.txt") << "SECRET";
        // dur.png shares its inode with dehors/lie.txt, so that file has two names.
        fs::create_hard_link(dehors / "lie.txt", racine / "dur.png");
        ::mkfifo((racine / "fifo.png").c_str(), 0600);
        // Binding a Unix socket creates a file at the path, and the file stays after the
        // descriptor is closed.
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const std::string chemin = (racine / "socket.png").string();
        // a{} is zeroed and the copy stops one byte short, so sun_path stays terminated; a longer
        // path would be cut.
        std::memcpy(a.sun_path, chemin.c_str(), std::min(chemin.size(), sizeof a.sun_path - 1));
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::close(s);
        avec_peripherique = ::mknod((racine / "zero.png").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
        fs::create_symlink(dehors / "secret.txt", racine / "lien.png");
        fs::create_directory_symlink(dehors, racine / "lien-dossier");
        fs::create_directory_symlink(racine / "sous", racine / "lien-dedans");
    }
};

}  // namespace

TEST(OuvertureSous, SeulUnFichierOrdinaireAUnSeulNomSansLienEnChemin) {
    Pieges p;
    // O_PATH gives a handle used only as the base of the relative opens below.
    const int dossier = ::open(p.racine.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dossier, 0);
    struct Cas {
        const char* relatif;
        std::optional<RefusFichier> refus;
    };
    const Cas cas[] = {
        {"sous/ok.png", std::nullopt},
        {"dur.png", RefusFichier::interdit},      // a hard link to an outside file
        {"fifo.png", RefusFichier::introuvable},  // would block a reader forever
        {"socket.png", RefusFichier::introuvable},
        {"zero.png", RefusFichier::introuvable},  // a device (when the test may make one)
        {"lien.png", RefusFichier::interdit},
        {"lien-dossier/secret.txt", RefusFichier::interdit},
        {"lien-dedans/ok.png", RefusFichier::interdit},  // no link is followed, even one that stays inside
        {"sous", RefusFichier::introuvable},
        {"../dehors/secret.txt", RefusFichier::interdit},
        {"absent.png", RefusFichier::introuvable},
    };
    // Both ways of opening, openat2 and the step-by-step walk, must give the same outcome in every
    // case.
    for (const auto facon : {FaconOuverture::openat2, FaconOuverture::pas_a_pas}) {
        for (const auto& c : cas) {
            // Skipped when the device could not be made.
            if (std::string_view(c.relatif) == "zero.png" && !p.avec_peripherique) continue;
            const auto r = ouvrir_sous(dossier, c.relatif, facon);
            if (!c.refus) {
                ASSERT_TRUE(r.has_value()) << c.relatif;
                char tampon[16] = {};
                // The accepted file is read through its descriptor: 6 bytes, "dedans".
                EXPECT_EQ(::pread(r->fd(), tampon, sizeof tampon, 0), 6) << c.relatif;
                EXPECT_STREQ(tampon, "dedans");
            } else {
                ASSERT_FALSE(r.has_value())
                    << c.relatif << (facon == FaconOuverture::openat2 ? " openat2" : " pas à pas");
                EXPECT_EQ(r.error(), *c.refus)
                    << c.relatif << (facon == FaconOuverture::openat2 ? " openat2" : " pas à pas");
            }
        }
    }
    ::close(dossier);
}

TEST(OuvertureSous, UnDossierRemplaceParUnLienPendantLesRequetesNeLivreRienDuDehors) {
    Pieges p;
    PorteeFichiers portee;
    portee.autoriser_dossier(p.racine);
    fs::create_directories(p.racine / "d");
    std::ofstream(p.racine / "d" / "secret.txt") << "dedans";
    std::atomic<bool> fini = false;
    // The folder swapped with a link to the outside, over and over.
    std::thread echangeur([&] {
        // Each round hides d, puts a link to dehors in its place, removes the link and puts d
        // back, so at times d/secret.txt leads outside.
        const auto d = p.racine / "d", cache = p.racine / "d-cache";
        while (!fini) {
            ::rename(d.c_str(), cache.c_str());
            ::symlink(p.dehors.c_str(), d.c_str());
            ::unlink(d.c_str());
            ::rename(cache.c_str(), d.c_str());
        }
    });
    const std::string url = (p.racine / "d" / "secret.txt").string();
    int servis = 0, dehors = 0;
    // 4000 requests race the swaps; a request may fail, but any 200 must hold the inside content.
    // The outside file reads SECRET and the inside one dedans.
    for (int i = 0; i < 4000; ++i) {
        auto r = repondre_fichier(portee, "GET", url, std::nullopt);
        if (r.statut != 200) continue;
        ++servis;
        char tampon[16] = {};
        // Reading the served descriptor from offset 0 shows which file was really opened, wherever
        // the path points now.
        if (::pread(r.fichier.fd(), tampon, sizeof tampon, 0) > 0 && std::string_view(tampon) == "SECRET") ++dehors;
    }
    fini = true;
    echangeur.join();
    EXPECT_EQ(dehors, 0) << "outside bytes served";
    // At least one request must get through, or the check on dehors proves nothing.
    EXPECT_GT(servis, 0);
}
