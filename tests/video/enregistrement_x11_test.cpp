/*
 * End-to-end recording tests on a private Xvfb. The first records a 320x240 zone over a window
 * that paints a moving band, using the ffmpeg encoder factory, X11 capture and silent sound. It
 * then checks the MP4 with ffprobe and with its decoded frames. The second sends mouse input
 * through xdotool under a fake clock and compares the mouse log JSON written beside the video.
 * MotifMouvant paints from its own thread until it is destroyed, lancer runs a program and returns
 * its standard output, and images_decodees splits ffmpeg's raw RGB output into frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "faux/media_faux.hpp"
#include "outils/dossier_temp.hpp"
#include "outils/entrees_x.hpp"
#include "outils/processus.hpp"
#include "outils/xvfb.hpp"
#include "plateforme/capture_video.hpp"
#include "plateforme/encodeur_video.hpp"
#include "plateforme/entrees_souris.hpp"
#include "video/demarrage_tournage.hpp"
#include "video/entrees_effets.hpp"
#include "video/fin_tournage.hpp"

using namespace pixomare;
using namespace pixomare::test;
namespace fs = std::filesystem;

namespace {

// An application window at the screen's corner that paints a white band
// sliding over blue, every 20 ms.
class MotifMouvant {
public:
    // The window uses its own display connection, shared by the constructor and the painting
    // thread. With override_redirect, no window manager moves or decorates it. It sits at 0,0 and
    // is 400x300, so the filmed zone at 16,16 of 320x240 lies inside it.
    explicit MotifMouvant(const std::string& affichage) : m_d(XOpenDisplay(affichage.c_str())) {
        XSetWindowAttributes a{};
        a.override_redirect = True;
        const Window racine = XCreateWindow(m_d, DefaultRootWindow(m_d), 0, 0, 400, 300, 0, CopyFromParent, InputOutput,
                                            CopyFromParent, CWOverrideRedirect, &a);
        XMapRaised(m_d, racine);
        // XSync waits until the server has processed the creation and mapping before the painting
        // starts.
        XSync(m_d, False);
        m_fil = std::thread([this, racine] {
            GC gc = XCreateGC(m_d, racine, 0, nullptr);
            for (int k = 0; !m_arret; ++k) {
                XSetForeground(m_d, gc, 0x0000ff);
                XFillRectangle(m_d, racine, gc, 0, 0, 400, 300);
                XSetForeground(m_d, gc, 0xffffff);
                // The band moves 6 pixels per frame and wraps at 360, so the 40-pixel band stays
                // inside the 400-pixel width. That is 60 steps of about 20 ms, back in place about
                // every 1.2 s.
                XFillRectangle(m_d, racine, gc, (k * 6) % 360, 0, 40, 300);
                XFlush(m_d);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            XFreeGC(m_d, gc);
        });
    }
    // The flag must be set and the thread joined before the display is closed, because the thread
    // draws through m_d.
    ~MotifMouvant() {
        m_arret = true;
        m_fil.join();
        XCloseDisplay(m_d);
    }

private:
    Display* m_d;
    // The flag is atomic because the destructor writes it while the painting thread reads it.
    std::atomic<bool> m_arret{false};
    std::thread m_fil;
};

std::string lancer(const std::string& programme, const std::vector<std::string>& args, const fs::path& sorties) {
    Processus p(programme, args, {}, sorties);
    const auto code = p.attendre(std::chrono::seconds(60));
    // This uses EXPECT, not ASSERT, so a failed run still returns its output and the caller
    // carries on.
    EXPECT_EQ(code, 0) << p.sortie_erreur();
    return p.sortie_standard();
}

// Every frame of the video, 320 x 240 RGB each.
std::vector<std::vector<uint8_t>> images_decodees(const fs::path& mp4, const fs::path& dossier) {
    const auto sortie = dossier / "images.rgb";
    lancer("/usr/bin/ffmpeg",
           {"-v", "error", "-y", "-i", mp4.string(), "-f", "rawvideo", "-pix_fmt", "rgb24", sortie.string()}, dossier);
    std::ifstream f(sortie, std::ios::binary);
    const std::vector<uint8_t> tout{std::istreambuf_iterator<char>(f), {}};
    constexpr size_t TAILLE = 320u * 240u * 3u;
    std::vector<std::vector<uint8_t>> images;
    // Only whole frames of 320 * 240 * 3 = 230400 bytes are kept; any partial frame at the end is
    // dropped.
    for (size_t debut = 0; debut + TAILLE <= tout.size(); debut += TAILLE)
        images.emplace_back(tout.begin() + static_cast<std::ptrdiff_t>(debut),
                            tout.begin() + static_cast<std::ptrdiff_t>(debut + TAILLE));
    return images;
}

}  // namespace

TEST(EnregistrementX11, UnVraiMp4DUneZoneQuiBouge) {
    XvfbPrive serveur{"1920x1080x24"};
    DossierTemp dossier;
    MotifMouvant motif(serveur.affichage());
    auto encodeurs = creer_fabrique_encodeurs_ffmpeg();
    auto captures = creer_source_capture_x11(serveur.affichage());
    MediaTournage media{*encodeurs, *captures, lanceur_son_muet()};
    LancementTournage lancement;
    // The test does not create the video's parent directory.
    lancement.chemin = dossier / "2026-12" / "video.mp4";
    lancement.zone = {16, 16, 320, 240};

    auto demarre = demarrer_encodeur_et_capture(lancement, media);
    ASSERT_TRUE(demarre) << demarre.error();
    EXPECT_TRUE(demarre->notes.empty());
    const auto moteur = demarre->tournage.moteur;
    // At least 45 frames at 30 per second means about 1.5 s of recording.
    ASSERT_TRUE(attendre_que([&] { return moteur->images_envoyees >= 45; }));

    std::optional<VideoTerminee> video;
    auto fin = encoder_enregistrement(std::move(demarre->tournage), nullptr,
                                      [&](VideoTerminee v, const fs::path&) -> Resultat<void> {
                                          video = std::move(v);
                                          return {};
                                      });
    ASSERT_TRUE(fin) << fin.error();
    ASSERT_TRUE(video);
    // images becomes the smallest frame count at 30 per second that covers the measured duration.
    // For example, 1.51 s gives 45.3, rounded up to 46.
    const double duree = moteur->fin.verrouiller_malgre_poison()->value();
    uint64_t images = 0;
    while (static_cast<double>(images) / 30 < duree) ++images;
    EXPECT_EQ(video->largeur, 320u);
    ASSERT_TRUE(video->image);
    // The dot-prefixed .partiel file beside the target must be gone once the recording has ended.
    EXPECT_FALSE(fs::exists(dossier / "2026-12" / ".video.mp4.partiel"));

    const auto sonde = nlohmann::json::parse(lancer("/usr/bin/ffprobe",
                                                    {"-v", "error", "-count_frames", "-show_entries",
                                                     "stream=codec_type,codec_name,width,height,pix_fmt,r_frame_rate,"
                                                     "nb_read_frames,sample_rate,channels,color_space,color_primaries,"
                                                     "color_transfer,color_range:format=duration",
                                                     "-of", "json", lancement.chemin.string()},
                                                    dossier.chemin()));
    // The two streams are the H.264 video and the AAC sound from the silent source.
    ASSERT_EQ(sonde["streams"].size(), 2u) << sonde.dump();
    for (const auto& flux : sonde["streams"]) {
        if (flux["codec_type"] == "video") {
            EXPECT_EQ(flux["codec_name"], "h264");
            EXPECT_EQ(flux["width"], 320);
            EXPECT_EQ(flux["height"], 240);
            EXPECT_EQ(flux["pix_fmt"], "yuv420p");
            EXPECT_EQ(flux["r_frame_rate"], "30/1");
            EXPECT_EQ(flux["nb_read_frames"], std::to_string(images));
            EXPECT_EQ(flux["color_space"], "bt709");
            EXPECT_EQ(flux["color_primaries"], "bt709");
            EXPECT_EQ(flux["color_transfer"], "bt709");
            EXPECT_EQ(flux["color_range"], "tv");
        } else {
            EXPECT_EQ(flux["codec_name"], "aac");
            EXPECT_EQ(flux["sample_rate"], "48000");
            EXPECT_EQ(flux["channels"], 2);
        }
    }
    const double duree_fichier = std::stod(sonde["format"]["duration"].get<std::string>());
    // The file's duration must be within one frame time of the measured duration.
    EXPECT_NEAR(duree_fichier, duree, 1.0 / 30) << sonde.dump();

    // The zone was filmed: blue with a white band, which moved. (The band
    // comes back to its place every 1.2 s, so the last frame alone may
    // match the first.)
    const auto filmees = images_decodees(lancement.chemin, dossier.chemin());
    ASSERT_EQ(filmees.size(), images);
    const auto& premiere = filmees.front();
    size_t bleus = 0;
    for (size_t i = 0; i < premiere.size(); i += 3)
        if (premiere[i] < 40 && premiere[i + 1] < 40 && premiere[i + 2] > 200) ++bleus;
    EXPECT_GT(bleus, premiere.size() / 3 / 2);
    size_t plus_differents = 0;
    for (const auto& image : filmees) {
        size_t differents = 0;
        for (size_t i = 0; i < premiere.size(); i += 3)
            if (std::abs(premiere[i] - image[i]) > 60) ++differents;
        plus_differents = std::max(plus_differents, differents);
    }
    // At least one frame must differ from the first on more than 1280 pixels.
    EXPECT_GT(plus_differents, 320u * 4u);
}

TEST(EnregistrementX11, LeJournalDeLaSourisDesClicsEnvoyes) {
    XvfbPrive serveur{"1920x1080x24"};
    DossierTemp dossier;
    HorlogeFausse horloge;
    // With avance off, the events carry the times the steps put in ns.
    horloge.avance = false;
    auto encodeurs = creer_fabrique_encodeurs_ffmpeg();
    auto captures = creer_source_capture_x11(serveur.affichage());
    auto entrees = creer_source_entrees_x11(serveur.affichage());
    MediaTournage media{*encodeurs, *captures, lanceur_son_muet()};
    LancementTournage lancement;
    lancement.chemin = dossier / "2026-12" / "video.mp4";
    lancement.zone = {16, 16, 320, 240};
    lancement.horloge = horloge.horloge();

    // The intake starts a second before the first frame.
    horloge.ns = -1'000'000'000;
    auto effets = std::make_shared<Verrou<EtatEffets>>();
    {
        auto e = effets->verrouiller_malgre_poison();
        // Setting origine_zone to the zone's corner makes logged positions relative to it: 116,66
        // becomes 100,50 and 6,6 becomes -10,-10.
        e->origine_zone = {16, 16};
        auto r = ecouter_souris(*e, *entrees, lancement.horloge);
        ASSERT_TRUE(r) << r.error();
    }
    // Each step: the clock is set, xdotool sends, and the step waits until
    // the intake has taken the events in, so they bear that time.
    const auto au = [&](double secondes, const std::vector<std::string>& envoi,
                        const std::function<bool(const EtatEffets&)>& pris, bool recueillir = true) {
        // The clock is set before sending, so the events the intake takes in bear this time.
        horloge.ns = static_cast<int64_t>(secondes * 1e9);
        ASSERT_TRUE(xdotool(serveur.affichage(), envoi));
        ASSERT_TRUE(attendre_que([&] {
            auto e = effets->verrouiller_malgre_poison();
            // When recueillir is false, the events stay in the queue.
            if (recueillir) recueillir_entrees(*e);
            return pris(*e);
        }));
    };
    // notes(n) builds a check that passes once the log holds n entries.
    const auto notes = [](size_t n) { return [n](const EtatEffets& e) { return e.journal.size() == n; }; };
    // Before the first frame: not in the file.
    au(-0.5, {"mousemove", "20", "20"}, notes(1));

    horloge.ns = 0;
    auto demarre = demarrer_encodeur_et_capture(lancement, media);
    ASSERT_TRUE(demarre) << demarre.error();
    const auto moteur = demarre->tournage.moteur;
    ASSERT_TRUE(attendre_que([&] { return moteur->images_envoyees >= 1; }));

    // The move to 116,66 at 0.5 s appears as 100,50 at 500 ms, since the first frame is at time 0.
    au(0.5, {"mousemove", "116", "66"}, notes(2));
    // A click adds two entries, the press and the release, both at the same time.
    au(1.0, {"click", "1"}, notes(4));
    // Outside the zone: negative positions, kept as they are.
    au(1.25, {"mousemove", "6", "6"}, notes(5));
    // Too soon after the last move: the position follows, the log does not.
    au(1.26, {"mousemove", "7", "7"}, [](const EtatEffets& e) { return e.x == -9.0f && e.journal.size() == 5; });
    // The wheel gives nothing.
    au(1.5, {"click", "4", "click", "3"}, notes(7));
    // Left in the queue: the end takes it in.
    au(
        1.75, {"click", "2"}, [&](const EtatEffets& e) { return e.souris->verrouiller_malgre_poison()->size() == 2; },
        false);

    // The middle click still waiting in the queue is taken in by the end and logged at 1750 ms.
    // Its position is -9,-9, from the move to 7,7 that was not logged itself.
    horloge.ns = 2'000'000'000;
    auto fin = encoder_enregistrement(std::move(demarre->tournage), std::move(effets),
                                      [&](VideoTerminee, const fs::path&) -> Resultat<void> { return {}; });
    ASSERT_TRUE(fin) << fin.error();
    // The mouse log is written beside the video, as video.souris.json.
    std::ifstream f(dossier / "2026-12" / "video.souris.json", std::ios::binary);
    const std::string texte{std::istreambuf_iterator<char>(f), {}};
    // Wheel button 4 leaves no entry, while buttons 1, 3 and 2 appear as gauche, droit and milieu.
    // The move at -0.5 s, before the first frame, is absent.
    EXPECT_EQ(texte, R"({"evenements":[{"bouton":null,"geste":"bouge","ms":500,"x":100,"y":50},)"
                     R"({"bouton":"gauche","geste":"appui","ms":1000,"x":100,"y":50},)"
                     R"({"bouton":"gauche","geste":"relache","ms":1000,"x":100,"y":50},)"
                     R"({"bouton":null,"geste":"bouge","ms":1250,"x":-10,"y":-10},)"
                     R"({"bouton":"droit","geste":"appui","ms":1500,"x":-9,"y":-9},)"
                     R"({"bouton":"droit","geste":"relache","ms":1500,"x":-9,"y":-9},)"
                     R"({"bouton":"milieu","geste":"appui","ms":1750,"x":-9,"y":-9},)"
                     R"({"bouton":"milieu","geste":"relache","ms":1750,"x":-9,"y":-9}],)"
                     R"("version":1,"zone":{"hauteur":240,"largeur":320}})");
}
