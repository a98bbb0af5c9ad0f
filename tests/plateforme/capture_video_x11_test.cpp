/*
 * Checks the X11 capture source against a private Xvfb server. RecepteurCompteur stores every
 * frame it receives under a mutex, which the tests read while the capture may still be delivering.
 * Each test draws on the root window, starts a capture of a zone, waits for frames, stops the
 * capture and inspects what was stored. Changes outside the zone must give no frame, a zone past
 * the screen edge gives the screen size without pixels, and the pointer appears in frames only
 * when asked.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "outils/entrees_x.hpp"
#include "outils/processus.hpp"
#include "outils/xvfb.hpp"
#include "plateforme/capture_video.hpp"

// After gtest: X defines None.
#include <X11/extensions/Xfixes.h>

using namespace pixomare;
using namespace pixomare::test;

namespace {

// Every frame is copied in; the mutex guards the vector against the readers in the tests.
struct RecepteurCompteur : RecepteurCapture {
    std::mutex mutex;
    std::vector<ImageCapturee> images;
    Resultat<bool> recevoir(const ImageCapturee& i) override {
        std::lock_guard g(mutex);
        images.push_back(i);
        return false;
    }
    void perdue(const std::string&) override {}
    size_t nombre() {
        std::lock_guard g(mutex);
        return images.size();
    }
};

// Fills a rectangle directly on the root window and syncs, so the server has drawn it before the
// caller goes on.
void remplir(Display* d, int x, int y, int l, int h, unsigned long couleur) {
    GC gc = XCreateGC(d, DefaultRootWindow(d), 0, nullptr);
    XSetForeground(d, gc, couleur);
    XFillRectangle(d, DefaultRootWindow(d), gc, x, y, static_cast<unsigned>(l), static_cast<unsigned>(h));
    XFreeGC(d, gc);
    XSync(d, False);
}

}  // namespace

TEST(CaptureVideoX11, SeulsLesChangementsDeLaZoneDonnentUneImage) {
    XvfbPrive serveur{"1280x720x24"};
    ClientX client{serveur.affichage()};
    // Two monitors: the zone is taken from the one holding the corner + 1.
    client.definir_moniteurs({{"A", 0, 0, 640, 720, true}, {"B", 640, 0, 640, 720}});
    Display* d = client.affichage();
    remplir(d, 0, 0, 1280, 720, 0x000000);
    auto source = creer_source_capture_x11(serveur.affichage());
    auto recepteur = std::make_shared<RecepteurCompteur>();
    ReglagesCaptureVideo r;
    // The zone lies at 640 + 100 = 740 across and 100 down on the screen, inside monitor B,
    // exactly where the red fill below lands.
    r.x_ecran = 640;
    r.x = 100;
    r.y = 100;
    r.largeur = 64;
    r.hauteur = 32;
    r.curseur = false;
    auto capture = source->demarrer(r, recepteur);
    ASSERT_TRUE(capture) << capture.error();
    ASSERT_TRUE(attendre_que([&] { return recepteur->nombre() >= 1; }));

    // Changes elsewhere, each given time for a tick of its own.
    for (int k = 0; k < 4; ++k) {
        // These green fills sit on monitor A, well away from the zone.
        remplir(d, 10 + k, 10, 50, 50, 0x00ff00 + static_cast<unsigned long>(k));
        std::this_thread::sleep_for(std::chrono::milliseconds(70));
    }
    remplir(d, 740, 100, 64, 32, 0xff0000);
    // The first image that shows the red must come right after the first
    // one: the changes elsewhere gave none.
    const auto rouge = [&]() -> std::optional<size_t> {
        std::lock_guard g(recepteur->mutex);
        for (size_t i = 0; i < recepteur->images.size(); ++i)
            if (recepteur->images[i].zone && recepteur->images[i].zone->pixels[2] == 255) return i;
        return std::nullopt;
    };
    ASSERT_TRUE(attendre_que([&] { return rouge().has_value(); }));
    (*capture)->arreter();
    // Frame 0 is the first capture, still black, so frame 1 must be the red one.
    EXPECT_EQ(rouge(), 1u);
    const auto& image = recepteur->images[1];
    // The reported screen size is that of monitor B, not of the whole 1280-wide server.
    EXPECT_EQ(image.largeur_ecran, 640u);
    EXPECT_EQ(image.hauteur_ecran, 720u);
    ASSERT_TRUE(image.zone);
    EXPECT_EQ(image.zone->pixels[0], 0);
    EXPECT_EQ(recepteur->images[0].zone->pixels[2], 0);
}

TEST(CaptureVideoX11, ZoneHorsDeLEcranLivreLaTailleSansPixels) {
    XvfbPrive serveur{"640x480x24"};
    auto source = creer_source_capture_x11(serveur.affichage());
    auto recepteur = std::make_shared<RecepteurCompteur>();
    ReglagesCaptureVideo r;
    // 600 + 64 runs past the 640-pixel screen, so the zone cannot be read.
    r.x = 600;
    r.largeur = 64;
    r.hauteur = 32;
    auto capture = source->demarrer(r, recepteur);
    ASSERT_TRUE(capture) << capture.error();
    ASSERT_TRUE(attendre_que([&] { return recepteur->nombre() >= 1; }));
    (*capture)->arreter();
    EXPECT_EQ(recepteur->images[0].largeur_ecran, 640u);
    EXPECT_FALSE(recepteur->images[0].zone);
}

TEST(CaptureVideoX11, LeCurseurEstDessineDansLesImagesQuandIlEstDemande) {
    XvfbPrive serveur{"640x480x24"};
    ClientX client{serveur.affichage()};
    Display* d = client.affichage();
    remplir(d, 0, 0, 640, 480, 0x808080);
    ASSERT_TRUE(xdotool(serveur.affichage(), {"mousemove", "110", "108"}));
    // The pointer as the server shows it, hot spot included.
    XFixesCursorImage* c = XFixesGetCursorImage(d);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->x, 110);
    // B, G, R, X like the frames.
    std::vector<uint8_t> attendue(64u * 48u * 4u, 0x80);
    size_t touches = 0;
    for (int j = 0; j < c->height; ++j)
        for (int i = 0; i < c->width; ++i) {
            // Position of this cursor pixel within the 64×48 zone whose corner is at (100, 100).
            const int x = c->x - c->xhot + i - 100, y = c->y - c->yhot + j - 100;
            const auto p = static_cast<uint32_t>(c->pixels[j * c->width + i]);
            const uint32_t a = p >> 24;
            if (x < 0 || y < 0 || x >= 64 || y >= 48 || a == 0) continue;
            ++touches;
            // Premultiplied colour over the grey.
            uint8_t* q = &attendue[static_cast<size_t>(y * 64 + x) * 4];
            // Byte k of the value is blue, green, then red; for a = 128 the grey adds 128 × 127 /
            // 255 = 63 to the channel.
            for (int k = 0; k < 3; ++k) q[k] = static_cast<uint8_t>(((p >> (8 * k)) & 0xff) + 0x80 * (255 - a) / 255);
        }
    XFree(c);
    // Makes sure enough of the pointer falls inside the zone for the comparison to mean something.
    ASSERT_GT(touches, 20u);

    for (const bool curseur : {true, false}) {
        SCOPED_TRACE(curseur);
        auto recepteur = std::make_shared<RecepteurCompteur>();
        ReglagesCaptureVideo r;
        r.x = 100;
        r.y = 100;
        r.largeur = 64;
        r.hauteur = 48;
        r.curseur = curseur;
        auto capture = creer_source_capture_x11(serveur.affichage())->demarrer(r, recepteur);
        ASSERT_TRUE(capture) << capture.error();
        ASSERT_TRUE(attendre_que([&] { return recepteur->nombre() >= 1; }));
        (*capture)->arreter();
        const auto& trame = *recepteur->images[0].zone;
        size_t differents = 0;
        for (size_t i = 0; i < trame.pixels.size(); i += 4)
            for (size_t k = 0; k < 3; ++k)
                if (trame.pixels[i + k] != (curseur ? attendue[i + k] : 0x80)) {
                    ++differents;
                    break;
                }
        EXPECT_EQ(differents, 0u);
    }
}
