// Local files in the pages: the asset scheme for images and data, the
// loopback media server for videos; nothing before its folder is granted.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <regex>
#include <thread>

#include "hote/essai.hpp"

using namespace pixomare;
using test::HoteEssai;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string lire(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

void ffmpeg(const std::string& arguments) {
    const std::string commande = "ffmpeg -hide_banner -loglevel error -y " + arguments;
    // `ASSERT_EQ` inside a void helper returns only from the helper, so the calling test carries
    // on after a failed ffmpeg run.
    ASSERT_EQ(std::system(commande.c_str()), 0) << commande;
}

// The granted folder, its sibling with a longer name, a file outside both
// and a link from inside to it.
struct Fichiers {
    fs::path racine, voisin, secret;
    explicit Fichiers(const fs::path& base) {
        // `voisin` shares `racine`'s name as a prefix ("Pixomare2" after "Pixomare"), so a plain
        // string-prefix check on paths would wrongly grant it.
        racine = base / "Images" / "Pixomare";
        voisin = base / "Images" / "Pixomare2";
        secret = base / "secret.txt";
        fs::create_directories(racine / "2024-05");
        fs::create_directories(voisin);
        // An 8x6 PNG inside a subfolder, later checked by its decoded size.
        ffmpeg("-f lavfi -i color=c=red:s=8x6 -frames:v 1 " + (racine / "2024-05" / "a.png").string());
        ffmpeg("-f lavfi -i color=c=blue:s=4x4 -frames:v 1 " + (racine / "anime.gif").string());
        std::ofstream(racine / "souris.json") << R"({"clics":[1,2,3]})";
        std::ofstream(voisin / "b.png") << "pas ici";
        std::ofstream(secret) << "secret";
        // `lien.png` lies inside the granted folder, but the link leads to `secret`, which is
        // outside it.
        fs::create_symlink(secret, racine / "lien.png");
    }
};

std::string fetch_script(const std::string& url, const std::string& plage = "") {
    // `Json::dump` turns the URL and range into quoted JS string literals. The script returns
    // [status, content-type, content-range, byte length, first 16 bytes], or the error's text if
    // the fetch throws.
    return "try { const r = await fetch(" + Json(url).dump() +
           (plage.empty() ? "" : ", { headers: { Range: " + Json(plage).dump() + " } }") +
           "); const t = await r.arrayBuffer(); return [r.status, r.headers.get('content-type'), "
           "r.headers.get('content-range'), "
           "t.byteLength, Array.from(new Uint8Array(t).slice(0, 16))]; } catch (e) { return String(e); }";
}

Json octets(const std::string& s, size_t debut = 0, size_t n = 16) {
    Json a = Json::array();
    // Bytes from `debut` to `debut + n`, clipped to the string: with a 10-byte string and `debut`
    // 8, only bytes 8 and 9.
    for (size_t i = debut; i < std::min(s.size(), debut + n); ++i) a.push_back(static_cast<uint8_t>(s[i]));
    return a;
}

std::string url_asset(HoteEssai& h, const fs::path& p) {
    // The URL is built by the page's own bridge, so tests use the same path-to-URL mapping as real
    // pages.
    return h.js("principale", "return window.__PIXOMARE__.urlAsset(" + Json(p.string()).dump() + ");")
        .get<std::string>();
}

// One raw HTTP/1.1 exchange with the media server.
std::string http(uint16_t port, const std::string& requete) {
    // Connection failure yields an empty reply, so status checks fail with a visible mismatch
    // instead of throwing.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A 5-second receive timeout makes `recv` return -1 when the server goes quiet, which ends the
    // read loop even if the connection stays open.
    timeval delai{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &delai, sizeof delai);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return "";
    }
    ::send(fd, requete.data(), requete.size(), MSG_NOSIGNAL);
    std::string reponse;
    char tampon[65536];
    // Reads until the server closes, an error occurs or the timeout expires; whatever arrived by
    // then is the reply.
    for (ssize_t n; (n = ::recv(fd, tampon, sizeof tampon, 0)) > 0;) reponse.append(tampon, static_cast<size_t>(n));
    ::close(fd);
    return reponse;
}

}  // namespace

TEST(Asset, RienAvantLAccordPuisLesFichiersDuDossierAccordeSeulement) {
    HoteEssai h({"principale=essai.html"});
    const Fichiers f(h.d.chemin());
    const auto png = f.racine / "2024-05" / "a.png";
    const std::string url_png = url_asset(h, png);
    // `rfind` at position 0 tests that the URL starts with the asset prefix.
    EXPECT_EQ(url_png.rfind("asset://localhost/", 0), 0u) << url_png;
    // Before any folder is granted, even a file that exists is refused.
    EXPECT_EQ(h.js("principale", fetch_script(url_png))[0], 403);

    EXPECT_EQ(h.appeler("principale", "captures_dossier", {{"dossier", f.racine.string()}}), (Json{{"ok", nullptr}}));
    const std::string contenu = lire(png);
    // The `?v=` query does not take part in the file lookup; the colons are percent-encoded.
    EXPECT_EQ(h.js("principale", fetch_script(url_png + "?v=" + "2024-05-01T10%3A00%3A00")),
              Json::array({200, "image/png", nullptr, contenu.size(), octets(contenu)}));
    EXPECT_EQ(h.js("principale", fetch_script(url_asset(h, f.racine / "anime.gif")))[1], "image/gif");
    EXPECT_EQ(h.js("principale", fetch_script(url_asset(h, f.racine / "souris.json")))[1], "application/json");
    EXPECT_EQ(h.js("principale", R"(
        const i = new Image();
        i.src = window.__PIXOMARE__.urlAsset()" +
                                     Json(png.string()).dump() + R"();
        await i.decode();
        return [i.naturalWidth, i.naturalHeight];)"),
              Json::array({8, 6}));

    // Ranges.
    EXPECT_EQ(h.js("principale", fetch_script(url_png, "bytes=2-5")),
              Json::array({206, "image/png", "bytes 2-5/" + std::to_string(contenu.size()), 4, octets(contenu, 2, 4)}));
    // A range starting at the file's size has no byte to serve, so it is unsatisfiable: 416.
    EXPECT_EQ(h.js("principale", fetch_script(url_png, "bytes=" + std::to_string(contenu.size()) + "-"))[0], 416);

    // What lies outside the folder stays out, however it is named.
    const std::string base = "asset://localhost" + f.racine.string();
    struct Cas {
        std::string url;
        int statut;
    };
    // Sibling prefix, link, plain and encoded ".." and an outside file are refused (403). An
    // encoded slash or NUL makes the request malformed (400). Only a missing file inside the
    // granted folder gets 404. Any host but localhost is refused.
    const Cas refus[] = {
        {url_asset(h, f.voisin / "b.png"), 403}, {url_asset(h, f.racine / "lien.png"), 403},
        {base + "/../Pixomare2/b.png", 403},     {base + "/%2E%2E/Pixomare2/b.png", 403},
        {base + "%2F..%2FPixomare2/b.png", 400}, {base + "/2024-05/a.png%00.txt", 400},
        {url_asset(h, f.secret), 403},           {url_asset(h, f.racine / "absente.png"), 404},
        {"asset://autre" + png.string(), 403},
    };
    for (const auto& c : refus) EXPECT_EQ(h.js("principale", fetch_script(c.url))[0], c.statut) << c.url;
}

TEST(ServeurMedia, JetonHoteMethodesEtPlages) {
    HoteEssai h({"principale=essai.html"});
    const Fichiers f(h.d.chemin());
    const auto video = f.racine / "v.mp4";
    ffmpeg("-f lavfi -i testsrc=size=160x120:rate=30 -t 1 -c:v libx264 -pix_fmt yuv420p " + video.string());
    const std::string contenu = lire(video);

    const std::string url = url_asset(h, video);
    std::smatch m;
    // Videos go through the loopback HTTP server instead; the captures are the port, a
    // 32-hex-digit token and the file's absolute path.
    ASSERT_TRUE(std::regex_match(url, m, std::regex(R"(http://127\.0\.0\.1:(\d+)/([0-9a-f]{32})(/.*))"))) << url;
    const auto port = static_cast<uint16_t>(std::stoi(m[1]));
    // Every request carries a Host header matching the server's own address; the last case checks
    // that another host is refused.
    const std::string jeton = m[2], chemin = m[3], hote = "Host: 127.0.0.1:" + m[1].str() + "\r\n";
    auto requete = [&](const std::string& methode, const std::string& cible, const std::string& entetes = "") {
        return http(port, methode + " " + cible + " HTTP/1.1\r\n" + hote + entetes + "\r\n");
    };
    auto statut = [](const std::string& reponse) { return reponse.substr(0, reponse.find("\r\n")); };
    auto corps = [](const std::string& reponse) { return reponse.substr(reponse.find("\r\n\r\n") + 4); };

    // The media server also refuses before the grant.
    EXPECT_EQ(statut(requete("GET", "/" + jeton + chemin)), "HTTP/1.1 403 Forbidden") << "before the grant";
    EXPECT_EQ(h.appeler("principale", "captures_dossier", {{"dossier", f.racine.string()}}), (Json{{"ok", nullptr}}));

    // The query string is ignored here as well.
    const auto entiere = requete("GET", "/" + jeton + chemin + "?v=1");
    EXPECT_EQ(statut(entiere), "HTTP/1.1 200 OK");
    EXPECT_NE(entiere.find("Content-Type: video/mp4\r\n"), std::string::npos);
    EXPECT_EQ(corps(entiere), contenu);

    // 100-199 is inclusive, so 100 bytes starting at offset 100.
    const auto partie = requete("GET", "/" + jeton + chemin, "Range: bytes=100-199\r\n");
    EXPECT_EQ(statut(partie), "HTTP/1.1 206 Partial Content");
    EXPECT_NE(partie.find("Content-Range: bytes 100-199/" + std::to_string(contenu.size()) + "\r\n"),
              std::string::npos);
    EXPECT_EQ(corps(partie), contenu.substr(100, 100));

    // HEAD reports the full length but sends no body.
    const auto tete = requete("HEAD", "/" + jeton + chemin);
    EXPECT_EQ(statut(tete), "HTTP/1.1 200 OK");
    EXPECT_NE(tete.find("Content-Length: " + std::to_string(contenu.size()) + "\r\n"), std::string::npos);
    EXPECT_EQ(corps(tete), "");

    std::string autre_jeton = jeton;
    // Swapping the first digit for another hex digit keeps the token well-formed, so only its
    // value is wrong.
    autre_jeton[0] = autre_jeton[0] == 'a' ? 'b' : 'a';
    EXPECT_EQ(statut(requete("GET", "/" + autre_jeton + chemin)), "HTTP/1.1 404 Not Found");
    // A path without the token is unknown too (404), not forbidden.
    EXPECT_EQ(statut(requete("GET", chemin)), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(statut(requete("POST", "/" + jeton + chemin)), "HTTP/1.1 405 Method Not Allowed");
    // Traversal through encoded or plain ".." is rejected as a bad request before any file lookup.
    EXPECT_EQ(statut(requete("GET", "/" + jeton + f.racine.string() + "%2F..%2F..%2Fsecret.txt")),
              "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(statut(requete("GET", "/" + jeton + f.racine.string() + "/../../secret.txt")),
              "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(statut(http(port, "GET /" + jeton + chemin + " HTTP/1.1\r\nHost: exemple.fr\r\n\r\n")),
              "HTTP/1.1 403 Forbidden");
}

TEST(Video, UnMp4H264SeLitEtSeCherche) {
    HoteEssai h({"principale=essai.html"});
    const fs::path dossier = h.d / "Videos" / "Pixomare";
    fs::create_directories(dossier);
    const auto video = dossier / "2024-05-01 10.00.00.mp4";
    // The name holds spaces and dots, hence the shell quotes.
    ffmpeg("-f lavfi -i testsrc=size=320x240:rate=30 -t 4 -c:v libx264 -pix_fmt yuv420p \"" + video.string() + "\"");
    EXPECT_EQ(h.appeler("principale", "captures_dossier", {{"dossier", dossier.string()}}), (Json{{"ok", nullptr}}));

    // Each wait also rejects on the element's `error` event with the media error code, so a decode
    // failure returns a string and the final comparison shows it. After a seek to 2.5 s, playback
    // must pass 2.7 s, proving frames decode after seeking.
    const auto r =
        h.js("principale", R"(
        const v = document.createElement('video');
        v.muted = true;
        document.body.appendChild(v);
        const evenement = (nom) => new Promise((ok, ko) => {
          v.addEventListener(nom, ok, { once: true });
          v.addEventListener('error', () => ko('erreur ' + (v.error && v.error.code)), { once: true });
        });
        const pret = evenement('loadedmetadata');
        v.src = window.__PIXOMARE__.urlAsset()" +
                               Json(video.string()).dump() + R"() + '?v=' + encodeURIComponent('2024-05-01 10:00:00');
        try {
          await pret;
          const duree = v.duration;
          const cherche = evenement('seeked');
          v.currentTime = 2.5;
          await cherche;
          const apres = v.currentTime;
          await v.play();
          await new Promise((ok) => { const voir = () => (v.currentTime > 2.7 ? ok() : setTimeout(voir, 20)); voir(); });
          return [Math.round(duree), apres, v.videoWidth, v.videoHeight];
        } catch (e) { return String(e); })");
    // The clip is 4 seconds at 320x240, and the seek lands exactly on 2.5.
    EXPECT_EQ(r, Json::array({4, 2.5, 320, 240}));
}

namespace {

// A granted folder holding what a page must not read through it; the
// secret lies outside.
struct Pieges {
    fs::path racine, dehors;
    bool avec_peripherique = false;
    // Every trap ends in ".mp4", so the extension alone never decides the answer.
    explicit Pieges(const fs::path& base) : racine(base / "Videos" / "Pixomare"), dehors(base / "dehors") {
        fs::create_directories(racine / "d");
        fs::create_directories(dehors);
        std::ofstream(racine / "d" / "v.mp4") << "dedans";
        std::ofstream(dehors / "v.mp4") << "SECRET";
        std::ofstream(dehors / "lie.mp4") << "SECRET";
        // A hard link shares the outside file's contents and is not a symlink, so a link check
        // alone does not catch it.
        fs::create_hard_link(dehors / "lie.mp4", racine / "dur.mp4");
        ::mkfifo((racine / "fifo.mp4").c_str(), 0600);
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const std::string chemin = (racine / "socket.mp4").string();
        // The address is zeroed and the copy leaves the last byte free, so the path stays
        // NUL-terminated even when truncated.
        std::memcpy(a.sun_path, chemin.c_str(), std::min(chemin.size(), sizeof a.sun_path - 1));
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::close(s);
        // Creating a device node may be refused without privilege; the test then skips that case.
        avec_peripherique = ::mknod((racine / "zero.mp4").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
        fs::create_symlink(dehors / "v.mp4", racine / "lien.mp4");
    }
};

std::string encoder(const fs::path& p) {
    std::string s;
    // Drops the leading '/' and percent-encodes every byte outside [A-Za-z0-9/._-]; for example "a
    // b.mp4" becomes "a%20b.mp4". Multibyte UTF-8 characters are encoded byte by byte.
    for (unsigned char c : p.string().substr(1)) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_')
            s += static_cast<char>(c);
        else {
            char t[4];
            std::snprintf(t, sizeof t, "%%%02X", c);
            s += t;
        }
    }
    return s;
}

// The folder swapped with a link to the outside, over and over, while it lives.
struct Echangeur {
    std::atomic<bool> fini = false;
    std::thread fil;
    Echangeur(const fs::path& d, const fs::path& dehors) {
        // Each round moves the folder aside, leaves a symlink to `dehors` in its place, then
        // restores the folder. The path therefore flips between the real folder and a link to the
        // outside.
        fil = std::thread([this, d, dehors] {
            const auto cache = d.string() + "-cache";
            while (!fini) {
                ::rename(d.c_str(), cache.c_str());
                ::symlink(dehors.c_str(), d.c_str());
                ::unlink(d.c_str());
                ::rename(cache.c_str(), d.c_str());
            }
        });
    }
    // Stops the loop and joins, so the folder is restored before the test's files are removed.
    ~Echangeur() {
        fini = true;
        fil.join();
    }
};

}  // namespace

TEST(AttaquesFichiers, LesDeuxServeursRefusentLiensFifoSocketPeripheriqueEtLaCourseAuLien) {
    HoteEssai h({"principale=essai.html"});
    const Pieges p(h.d.chemin());
    EXPECT_EQ(h.appeler("principale", "captures_dossier", {{"dossier", p.racine.string()}}), (Json{{"ok", nullptr}}));

    const std::string url = url_asset(h, p.racine / "d" / "v.mp4");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(url, m, std::regex(R"(http://127\.0\.0\.1:(\d+)/([0-9a-f]{32})(/.*))"))) << url;
    const auto port = static_cast<uint16_t>(std::stoi(m[1]));
    const std::string jeton = m[2], hote = "Host: 127.0.0.1:" + m[1].str() + "\r\n";
    auto media = [&](const fs::path& f) {
        const auto r = http(port, "GET /" + jeton + "/" + encoder(f) + " HTTP/1.1\r\n" + hote + "\r\n");
        const auto corps = r.find("\r\n\r\n");
        // No answer at all (status 0) is a failure the assertions name, not an exception.
        if (r.size() < 12 || corps == std::string::npos) return std::make_pair(0, std::string());
        // The status is the three digits after "HTTP/1.1 ".
        return std::make_pair(std::atoi(r.substr(9, 3).c_str()), r.substr(corps + 4));
    };
    auto asset = [&](const fs::path& f) {
        return h.js("principale", fetch_script("asset://localhost/" + encoder(f)))[0].get<int>();
    };

    struct Cas {
        const char* nom;
        int statut;
    };
    // A hard link and a symlink are forbidden (403). A FIFO, socket, device or directory is
    // treated as no file (404). Both servers must agree on every case.
    const Cas cas[] = {{"d/v.mp4", 200},  {"dur.mp4", 403},  {"fifo.mp4", 404}, {"socket.mp4", 404},
                       {"zero.mp4", 404}, {"lien.mp4", 403}, {"d", 404}};
    for (const auto& c : cas) {
        // Skipped when the device could not be created.
        if (std::string_view(c.nom) == "zero.mp4" && !p.avec_peripherique) continue;
        EXPECT_EQ(media(p.racine / c.nom).first, c.statut) << "media " << c.nom;
        EXPECT_EQ(asset(p.racine / c.nom), c.statut) << "asset " << c.nom;
    }
    // FIFOs held no thread: the servers still answer.
    EXPECT_EQ(media(p.racine / "d" / "v.mp4"), std::make_pair(200, std::string("dedans")));

    Echangeur echange(p.racine / "d", p.dehors);
    int servis = 0, dehors = 0;
    // 1500 requests race the swapper. Some must succeed, to show the race ran while serving, but
    // none may return the outside file's bytes.
    for (int i = 0; i < 1500; ++i) {
        const auto [statut, corps] = media(p.racine / "d" / "v.mp4");
        servis += statut == 200;
        dehors += corps == "SECRET";
    }
    EXPECT_EQ(dehors, 0) << "media server: outside bytes served";
    EXPECT_GT(servis, 0);
    // Four hundred fetches against a spinning swapper: a loaded machine needs
    // more than the usual script time.
    const auto r = h.c->executer("principale",
                                 R"(
        let servis = 0, dehors = 0;
        for (let i = 0; i < 400; i++) {
          try {
            const r = await fetch()" +
                                     Json("asset://localhost/" + encoder(p.racine / "d" / "v.mp4")).dump() + R"();
            const t = await r.text();
            if (r.status === 200) servis++;
            if (t === 'SECRET') dehors++;
          } catch {}
        }
        return [servis > 0, dehors];)",
                                 std::chrono::minutes(2));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, Json::array({true, 0})) << "asset scheme";
}

TEST(ServeurMedia, SeizeConnexionsMuettesNeRetiennentPasUneRequete) {
    HoteEssai h({"principale=essai.html"});
    const fs::path dossier = h.d / "Videos" / "Pixomare";
    fs::create_directories(dossier);
    std::ofstream(dossier / "v.mp4") << "video";
    EXPECT_EQ(h.appeler("principale", "captures_dossier", {{"dossier", dossier.string()}}), (Json{{"ok", nullptr}}));
    const std::string url = url_asset(h, dossier / "v.mp4");
    std::smatch m;
    // The second capture is the whole path, token included.
    ASSERT_TRUE(std::regex_match(url, m, std::regex(R"(http://127\.0\.0\.1:(\d+)(/.*))"))) << url;
    const auto port = static_cast<uint16_t>(std::stoi(m[1]));

    // Sixteen clients: connected, some with half a request, none finishing.
    std::vector<int> muets;
    for (int i = 0; i < 16; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        // Odd-numbered clients send five bytes of a request line, then stall.
        if (i % 2) ::send(fd, "GET /", 5, MSG_NOSIGNAL);
        muets.push_back(fd);
    }
    // http() gives up after its receive deadline: an answer means it was
    // served before it.
    const auto reponse = http(port, "GET " + m[2].str() + " HTTP/1.1\r\nHost: 127.0.0.1:" + m[1].str() + "\r\n\r\n");
    EXPECT_EQ(reponse.substr(0, reponse.find("\r\n")), "HTTP/1.1 200 OK");
    EXPECT_EQ(reponse.substr(reponse.find("\r\n\r\n") + 4), "video");
    // The idle clients stay open until the served request has been checked.
    for (int fd : muets) ::close(fd);
}
