// Recording a changing 1920x1080 Xvfb screen beside ffmpeg's own x11grab +
// libx264 ultrafast on the same screen, in the same run. Not run by CI. Run
// from a Release build, pinned to two cores:
//   taskset -c 0,1 build-rel/bench/enregistrement_bench [secondes=60]
//
// Both write H.264 and AAC (silence) into an MP4. The screen scrolls a desktop-like picture by 7 px every 33 ms (the
// server copies it from a pixmap, so the painter costs next to nothing here). "CPU s/s": CPU seconds of the recorder
// (ours: this process less the painter thread; ffmpeg: the child) per filmed second; Xvfb's own CPU is given apart, it
// does the grabs for both.
//
// "prise": per grab of the recording grabber, the wait for the server's
// copy into shared memory + filling the pooled frame (copy out, pointer),
// wall time. "conversion" and "encodage": per frame sent, conversion counting
// 0 for a frame that repeats the last capture.
//
// Figures of 2026-12-17, 2 cores (taskset -c 0,1) of the shared build
// machine, other builds running beside (load average about 40, CPU pressure
// 95 %: these are wall times under contention):
//   run (60 s)          filmed   frames     drop  lag max    queue  CPU s/s  Xvfb s/s  grab ms    conv ms  enc ms
//   ours, ultrafast     59.61 s  1789/1789  0      345.6 ms  8      0.406    0.072     0.98+1.46  3.65     5.50
//   ffmpeg x11grab      60.00 s  1800/1800  0      -         -      0.526    0.089     -          -        -
//   ours, superfast     29.65 s   890/890   0      473.8 ms  8      0.460    0.082     1.28+1.78  2.82     6.48
//   ours, 2160p ultraf. 10.95 s   329/329   0     6373.7 ms  8      1.143    0.400     -          3.52    49.43
// Ours now costs less than ffmpeg's command in the same run (a 16 s run
// under perf gave 0.451 against 0.457). Before this run ours gave 0.484
// against 0.453; the conversion took 6.0 ms a frame. What changed: swscale
// reads the frames as BGRA with full-width chroma input and point sampling
// (its SIMD input path; BGR0 has none), a frame that repeats the last
// capture is not converted again, and the grabber's pool keeps every buffer
// that can be in flight instead of freeing and faulting in 8 MB at each
// frame once the encoder's queue fills. Preset: ultrafast, the cheaper in
// CPU (superfast 0.46-0.52 against 0.41-0.48). A 3840x2160 zone does not
// keep 30 images a second on two cores: the frames come out late (about
// 19 a second: 329 frames in 10.95 + 6.4 s), the encoder taking both cores;
// the grabber is then starved and most frames repeat the last capture (its
// grab figures are CPU waits, left out); none is dropped, the lag grows.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "banc.hpp"
#include "outils/dossier_temp.hpp"
#include "outils/processus.hpp"
#include "outils/xvfb.hpp"
#include "plateforme/capture_video.hpp"
#include "plateforme/encodeur_video.hpp"
#include "video/demarrage_tournage.hpp"
#include "video/fin_tournage.hpp"

using namespace pixomare;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double cpu_processus() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
double cpu_enfants() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
double cpu_pid(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string ligne;
    std::getline(f, ligne);
    std::istringstream s(ligne.substr(ligne.rfind(')') + 2));
    std::string champ;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && s >> champ; ++i) {
        if (i == 14) utime = std::stod(champ);
        if (i == 15) stime = std::stod(champ);
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Scrolls a wide picture across the root window.
class Defilement {
public:
    Defilement(const std::string& affichage, uint32_t l, uint32_t h)
        : m_d(XOpenDisplay(affichage.c_str())), m_l(l), m_h(h) {
        const Window racine = DefaultRootWindow(m_d);
        m_pixmap = XCreatePixmap(m_d, racine, 2 * l, h, 24);
        const ImageRgba image = banc::ecran_synthetique(2 * l, h);
        std::vector<uint32_t> bgrx(size_t{2} * l * h);
        for (size_t i = 0; i < bgrx.size(); ++i)
            bgrx[i] =
                uint32_t{image.pixels[4 * i]} << 16 | uint32_t{image.pixels[4 * i + 1]} << 8 | image.pixels[4 * i + 2];
        XImage* xi = XCreateImage(m_d, DefaultVisual(m_d, 0), 24, ZPixmap, 0, reinterpret_cast<char*>(bgrx.data()),
                                  2 * l, h, 32, 0);
        m_gc = XCreateGC(m_d, m_pixmap, 0, nullptr);
        for (uint32_t y = 0; y < h; y += 64)
            XPutImage(m_d, m_pixmap, m_gc, xi, 0, static_cast<int>(y), 0, static_cast<int>(y), 2 * l,
                      std::min(64u, h - y));
        xi->data = nullptr;
        XDestroyImage(xi);
        XSync(m_d, False);
        m_fil = std::thread([this] {
            pthread_getcpuclockid(pthread_self(), &m_horloge_cpu);
            m_pret = true;
            auto echeance = Clock::now();
            for (uint32_t k = 0; !m_arret; ++k) {
                XCopyArea(m_d, m_pixmap, DefaultRootWindow(m_d), m_gc, static_cast<int>((k * 7) % m_l), 0, m_l, m_h, 0,
                          0);
                XSync(m_d, False);
                echeance += std::chrono::milliseconds(33);
                std::this_thread::sleep_until(echeance);
            }
        });
        while (!m_pret) std::this_thread::yield();
    }
    ~Defilement() {
        m_arret = true;
        m_fil.join();
        XCloseDisplay(m_d);
    }
    double cpu() const {
        timespec t{};
        clock_gettime(m_horloge_cpu, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    }

private:
    Display* m_d;
    uint32_t m_l, m_h;
    Pixmap m_pixmap;
    GC m_gc;
    clockid_t m_horloge_cpu{};
    std::atomic<bool> m_pret{false}, m_arret{false};
    std::thread m_fil;
};

// Sets the preset and keeps the encoder's figures once it is finished.
struct FabriqueMesuree : FabriqueEncodeurs {
    std::unique_ptr<FabriqueEncodeurs> vraie = creer_fabrique_encodeurs_ffmpeg();
    std::string preset;
    std::shared_ptr<MesuresEncodeur> mesures = std::make_shared<MesuresEncodeur>();
    struct Enveloppe : EncodeurVideo {
        std::unique_ptr<EncodeurVideo> e;
        std::shared_ptr<MesuresEncodeur> m;
        Resultat<void> envoyer_image(TramePartagee t, int64_t h) override { return e->envoyer_image(std::move(t), h); }
        Resultat<void> envoyer_son(std::span<const int16_t> s) override { return e->envoyer_son(s); }
        Resultat<void> terminer() override {
            auto r = e->terminer();
            *m = e->mesures();
            return r;
        }
        void abandonner() override { e->abandonner(); }
    };
    Resultat<std::unique_ptr<EncodeurVideo>> ouvrir(const ProfilEncodage& p, const fs::path& c) override {
        auto copie = p;
        copie.preset = preset;
        auto e = vraie->ouvrir(copie, c);
        if (!e) return Erreur(e.error());
        auto env = std::make_unique<Enveloppe>();
        env->e = std::move(*e);
        env->m = mesures;
        return std::unique_ptr<EncodeurVideo>(std::move(env));
    }
};

// Keeps the recording grabber's figures once it is stopped.
struct SourceMesuree : SourceCaptureVideo {
    std::unique_ptr<SourceCaptureVideo> vraie;
    std::shared_ptr<MesuresCapture> mesures = std::make_shared<MesuresCapture>();
    struct Enveloppe : CaptureVideo {
        std::unique_ptr<CaptureVideo> c;
        std::shared_ptr<MesuresCapture> m;
        ~Enveloppe() override { arreter(); }
        void arreter() override {
            c->arreter();
            *m = c->mesures();
        }
    };
    Resultat<std::unique_ptr<CaptureVideo>> demarrer(const ReglagesCaptureVideo& r,
                                                     std::shared_ptr<RecepteurCapture> recepteur) override {
        auto c = vraie->demarrer(r, std::move(recepteur));
        if (!c) return Erreur(c.error());
        auto env = std::make_unique<Enveloppe>();
        env->c = std::move(*c);
        env->m = mesures;
        return std::unique_ptr<CaptureVideo>(std::move(env));
    }
};

std::string sonde(const fs::path& mp4, const fs::path& dossier) {
    test::Processus p("/usr/bin/ffprobe",
                      {"-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
                       "stream=nb_read_packets", "-of", "csv=p=0", mp4.string()},
                      {}, dossier);
    p.attendre(std::chrono::seconds(120));
    std::string s = p.sortie_standard();
    while (!s.empty() && (s.back() == '\n' || s.back() == ',')) s.pop_back();
    return s;
}

struct Figures {
    std::string nom;
    double filme_s = 0, cpu_s = 0, xvfb_s = 0;
    std::string images;
    uint64_t attendues = 0, perdues = 0;
    double retard_max_ms = 0;
    size_t file_max = 0;
    double conversion_ms = 0, encodage_ms = 0;
    // Per grab: waiting for the server's copy into shared memory, then
    // filling the pooled frame (copy out and pointer).
    double copie_serveur_ms = 0, remplissage_ms = 0;
};

void ecrire(const Figures& f) {
    std::printf(
        "%-28s filmé %6.2f s  images %6s / %6llu  perdues %4llu  retard max %7.1f ms  file max %2zu  CPU %5.3f s/s  "
        "Xvfb %5.3f s/s"
        "  prise %5.2f + %4.2f ms  conversion %5.2f ms  encodage %5.2f ms\n",
        f.nom.c_str(), f.filme_s, f.images.c_str(), static_cast<unsigned long long>(f.attendues),
        static_cast<unsigned long long>(f.perdues), f.retard_max_ms, f.file_max, f.cpu_s / f.filme_s,
        f.xvfb_s / f.filme_s, f.copie_serveur_ms, f.remplissage_ms, f.conversion_ms, f.encodage_ms);
    std::fflush(stdout);
}

Figures le_notre(const std::string& nom, const std::string& preset, uint32_t l, uint32_t h, int secondes) {
    test::XvfbPrive serveur(std::to_string(l) + "x" + std::to_string(h) + "x24");
    test::DossierTemp dossier;
    Defilement defilement(serveur.affichage(), l, h);
    FabriqueMesuree encodeurs;
    encodeurs.preset = preset;
    SourceMesuree captures;
    captures.vraie = creer_source_capture_x11(serveur.affichage());
    MediaTournage media{encodeurs, captures, lanceur_son_muet()};
    LancementTournage lancement;
    lancement.chemin = dossier / "v.mp4";
    lancement.zone = {0, 0, l, h};

    const double cpu0 = cpu_processus(), peintre0 = defilement.cpu(), xvfb0 = cpu_pid(serveur.pid());
    auto d = demarrer_encodeur_et_capture(lancement, media);
    if (!d) throw std::runtime_error(d.error());
    auto moteur = d->tournage.moteur;
    std::this_thread::sleep_for(std::chrono::seconds(secondes));
    auto r = encoder_enregistrement(std::move(d->tournage), nullptr,
                                    [](VideoTerminee, const fs::path&) -> Resultat<void> { return {}; });
    if (!r) throw std::runtime_error(r.error());
    Figures f;
    f.nom = nom;
    f.cpu_s = cpu_processus() - cpu0 - (defilement.cpu() - peintre0);
    f.xvfb_s = cpu_pid(serveur.pid()) - xvfb0;
    f.filme_s = moteur->fin.verrouiller_malgre_poison()->value_or(0);
    while (static_cast<double>(f.attendues) / 30 < f.filme_s) ++f.attendues;
    f.images = sonde(lancement.chemin, dossier.chemin());
    f.perdues = f.attendues - std::min<uint64_t>(f.attendues, std::stoull(f.images.empty() ? "0" : f.images));
    f.retard_max_ms = static_cast<double>(moteur->retard_max_ns.load()) / 1e6;
    f.file_max = encodeurs.mesures->file_max;
    const double n = static_cast<double>(std::max<uint64_t>(1, encodeurs.mesures->images));
    f.conversion_ms = static_cast<double>(encodeurs.mesures->conversion_ns) / n / 1e6;
    f.encodage_ms = static_cast<double>(encodeurs.mesures->encodage_ns) / n / 1e6;
    const double prises = static_cast<double>(std::max<uint64_t>(1, captures.mesures->images));
    f.copie_serveur_ms = static_cast<double>(captures.mesures->copie_serveur_ns) / prises / 1e6;
    f.remplissage_ms = static_cast<double>(captures.mesures->remplissage_ns) / prises / 1e6;
    return f;
}

Figures ffmpeg_x11grab(uint32_t l, uint32_t h, int secondes) {
    test::XvfbPrive serveur(std::to_string(l) + "x" + std::to_string(h) + "x24");
    test::DossierTemp dossier;
    Defilement defilement(serveur.affichage(), l, h);
    const auto mp4 = dossier / "f.mp4";
    const double cpu0 = cpu_enfants(), xvfb0 = cpu_pid(serveur.pid());
    test::Processus p("/usr/bin/ffmpeg",
                      {"-y",
                       "-f",
                       "x11grab",
                       "-framerate",
                       "30",
                       "-video_size",
                       std::to_string(l) + "x" + std::to_string(h),
                       "-i",
                       serveur.affichage() + "+0,0",
                       "-f",
                       "lavfi",
                       "-i",
                       "anullsrc=r=48000:cl=stereo",
                       "-t",
                       std::to_string(secondes),
                       "-c:v",
                       "libx264",
                       "-preset",
                       "ultrafast",
                       "-pix_fmt",
                       "yuv420p",
                       "-c:a",
                       "aac",
                       "-b:a",
                       "192k",
                       mp4.string()},
                      {}, dossier.chemin());
    p.attendre(std::chrono::seconds(secondes * 3 + 30));
    Figures f;
    f.nom = "ffmpeg x11grab ultrafast";
    f.cpu_s = cpu_enfants() - cpu0;
    f.xvfb_s = cpu_pid(serveur.pid()) - xvfb0;
    f.filme_s = secondes;
    f.attendues = static_cast<uint64_t>(secondes) * 30;
    f.images = sonde(mp4, dossier.chemin());
    // ffmpeg's own count of frames it dropped to keep the rate.
    const auto err = p.sortie_erreur();
    if (auto i = err.rfind("drop="); i != std::string::npos) f.perdues = std::stoull(err.substr(i + 5));
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const int secondes = argc > 1 ? std::atoi(argv[1]) : 60;
    try {
        ecrire(le_notre("Pixomare 1080p ultrafast", "ultrafast", 1920, 1080, secondes));
        ecrire(ffmpeg_x11grab(1920, 1080, secondes));
        ecrire(le_notre("Pixomare 1080p superfast", "superfast", 1920, 1080, secondes / 2));
        ecrire(le_notre("Pixomare 2160p ultrafast", "ultrafast", 3840, 2160, secondes / 4));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
