/*
 * Encodes pictures and interleaved stereo samples into an MP4 file (H.264 through libx264, AAC) on
 * a thread of its own. Writers push messages into a bounded queue under m_mutex and wait on
 * m_change while it is full; boucle pops them in order and feeds the codecs and the muxer. The
 * file is written under a hidden temporary name. terminer drains the queue, flushes the codecs,
 * writes the trailer, then syncs the file to disk and renames it to the target. abandonner, or any
 * failure, removes the temporary file instead. creer opens everything before the thread starts.
 */
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "commun/cause_systeme.hpp"
#include "commun/rappel_c.hpp"
#include "commun/saturation.hpp"
#include "plateforme/encodeur_video.hpp"
#include "plateforme/ffmpeg/ffmpeg.hpp"

namespace pixomare {
namespace {

using namespace ffmpeg;
namespace fs = std::filesystem;

// About a quarter of a second of picture waits at most; past that the
// render thread is held back rather than memory growing.
constexpr size_t IMAGES_EN_FILE_MAX = 8;
// Caps every queued message, sound chunks included, so that a flood of small sound chunks cannot
// grow memory while few pictures wait.
constexpr size_t MESSAGES_EN_FILE_MAX = 256;

// Nanoseconds from `t` to now, for the timing measures.
uint64_t ns_depuis(std::chrono::steady_clock::time_point t) {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t).count());
}

// One queued item: a picture when `trame` is set, else interleaved stereo samples in `son`.
struct Message {
    TramePartagee trame;
    int64_t horodatage = 0;
    std::vector<int16_t> son;
};

class EncodeurFfmpeg : public EncodeurVideo {
public:
    static Resultat<std::unique_ptr<EncodeurFfmpeg>> creer(const ProfilEncodage& p, const fs::path& chemin);
    ~EncodeurFfmpeg() override { abandonner(); }

    // A missing frame, or one whose size differs from the profile, is refused because the
    // conversion context and the YUV buffer are built for exactly that size.
    Resultat<void> envoyer_image(TramePartagee trame, int64_t horodatage) override {
        if (!trame || trame->largeur != m_profil.largeur || trame->hauteur != m_profil.hauteur)
            return Erreur("image de taille inattendue");
        Message m;
        m.trame = std::move(trame);
        m.horodatage = horodatage;
        return deposer(std::move(m));
    }

    // An empty chunk is dropped here because, once queued, an empty sound message would make
    // encoder_son flush its partial frame as if the stream had ended.
    Resultat<void> envoyer_son(std::span<const int16_t> e) override {
        if (e.empty()) return {};
        Message m;
        m.son.assign(e.begin(), e.end());
        return deposer(std::move(m));
    }

    // Asks the thread to encode whatever is still queued and finish the file, waits for it, then
    // places the file; writers blocked in deposer wake and are refused. A second call, or one
    // after abandonner, is an error. On any failure the temporary file is removed and the target
    // is left as it was.
    Resultat<void> terminer() override {
        {
            std::lock_guard g(m_mutex);
            if (m_fini) return Erreur("encodeur déjà fermé");
            m_fin_demandee = true;
        }
        m_change.notify_all();
        if (m_fil.joinable()) m_fil.join();
        std::lock_guard g(m_mutex);
        m_fini = true;
        // An error stored by the thread takes precedence over placing, since the trailer may not
        // have been written.
        auto r = m_erreur ? Resultat<void>(Erreur(*m_erreur)) : placer();
        if (!r) {
            m_sortie.reset();
            std::error_code ignoree;
            fs::remove(m_provisoire, ignoree);
        }
        return r;
    }

    // Drops what is queued and stops the thread without finishing the file. Once m_fini is set it
    // only joins; the destructor relies on this after terminer.
    void abandonner() override {
        {
            std::lock_guard g(m_mutex);
            m_abandon = true;
            m_file.clear();
        }
        m_change.notify_all();
        if (m_fil.joinable()) m_fil.join();
        std::lock_guard g(m_mutex);
        if (m_fini) return;
        m_fini = true;
        // No trailer: the muxer is let go as it stands, and its file with it.
        m_sortie.reset();
        std::error_code ignoree;
        fs::remove(m_provisoire, ignoree);
    }

    MesuresEncodeur mesures() const override {
        std::lock_guard g(m_mutex);
        return m_mesures;
    }

private:
    // For /videos/clip.mp4 the temporary file is /videos/.clip.mp4.partiel, in the same folder as
    // the target, which keeps the final rename within one file system.
    EncodeurFfmpeg(const ProfilEncodage& p, fs::path chemin) : m_profil(p), m_chemin(std::move(chemin)) {
        m_provisoire = m_chemin.parent_path() / ("." + m_chemin.filename().string() + ".partiel");
    }

    Resultat<void> ouvrir();
    Resultat<void> ouvrir_video(const AVOutputFormat* format);
    Resultat<void> ouvrir_son(const AVOutputFormat* format);
    Resultat<void> placer();
    void boucle();
    Resultat<void> encoder_image(const Message& m);
    Resultat<void> encoder_son(const std::vector<int16_t>& son);
    Resultat<void> envoyer_au_codec(AVCodecContext* codec, AVStream* flux, AVFrame* image);

    // Blocks the caller while the queue holds 256 messages, or, for a picture, 8 pictures, then
    // appends. It returns with an error as soon as the thread has failed or an abandon or end is
    // requested, so no writer waits for ever.
    Resultat<void> deposer(Message m) {
        std::unique_lock g(m_mutex);
        const bool image = static_cast<bool>(m.trame);
        m_change.wait(g, [&] {
            return m_erreur || m_abandon || m_fin_demandee ||
                   (m_file.size() < MESSAGES_EN_FILE_MAX && (!image || m_images_en_file < IMAGES_EN_FILE_MAX));
        });
        if (m_erreur) return Erreur(*m_erreur);
        if (m_abandon || m_fin_demandee) return Erreur("encodeur fermé");
        if (image) ++m_images_en_file;
        m_file.push_back(std::move(m));
        // file_max keeps the peak number of pictures queued at once.
        m_mesures.file_max = std::max(m_mesures.file_max, m_images_en_file);
        g.unlock();
        m_change.notify_all();
        return {};
    }

    ProfilEncodage m_profil;
    fs::path m_chemin, m_provisoire;
    Sortie m_sortie;
    Codec m_video, m_audio;
    AVStream* m_flux_video = nullptr;
    AVStream* m_flux_audio = nullptr;
    Conversion m_conversion;
    Image m_image_yuv, m_image_son;
    Paquet m_paquet;
    std::vector<float> m_gauche, m_droite;
    int64_t m_echantillons = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_change;
    std::deque<Message> m_file;
    size_t m_images_en_file = 0;
    bool m_fin_demandee = false, m_abandon = false, m_fini = false;
    std::optional<std::string> m_erreur;
    MesuresEncodeur m_mesures;
    std::thread m_fil;
};

// Sizes must be even and at least 16 because YUV 4:2:0 halves each dimension for chroma. On any
// early return the unique_ptr's destruction runs abandonner, which removes a temporary file
// already created.
Resultat<std::unique_ptr<EncodeurFfmpeg>> EncodeurFfmpeg::creer(const ProfilEncodage& p, const fs::path& chemin) {
    if (p.largeur < 16 || p.hauteur < 16 || p.largeur % 2 || p.hauteur % 2)
        return Erreur("taille d'image impaire ou trop petite");
    if (p.canaux != 2) return Erreur("seul le son stéréo est pris");
    std::unique_ptr<EncodeurFfmpeg> e(new EncodeurFfmpeg(p, chemin));
    PIX_VERIFIER(e->ouvrir());
    try {
        // The raw pointer stays valid because terminer or the destructor joins the thread before
        // the object goes.
        e->m_fil = std::thread([raw = e.get()] {
            // A throw becomes the encoder's error: writers stop waiting on it.
            try {
                raw->boucle();
            } catch (...) {
                sans_exception([&] {
                    std::lock_guard g(raw->m_mutex);
                    raw->m_erreur = texte_interruption(std::current_exception());
                    raw->m_file.clear();
                    raw->m_images_en_file = 0;
                });
                raw->m_change.notify_all();
            }
        });
    } catch (const std::system_error& x) {
        // Returning here destroys `e`; its thread never started, so abandonner only removes the
        // temporary file.
        return Echec("Fil d'encodage", cause_systeme(x.code()));
    }
    return e;
}

// The streams must exist before the header is written, hence codecs first, then the temporary
// file, then the header.
Resultat<void> EncodeurFfmpeg::ouvrir() {
    AVFormatContext* brut = nullptr;
    if (int r = avformat_alloc_output_context2(&brut, nullptr, "mp4", nullptr); r < 0)
        return Erreur(echec("format MP4", r));
    m_sortie.reset(brut);
    PIX_VERIFIER(ouvrir_video(m_sortie->oformat));
    PIX_VERIFIER(ouvrir_son(m_sortie->oformat));
    if (int r = avio_open(&m_sortie->pb, m_provisoire.c_str(), AVIO_FLAG_WRITE); r < 0)
        return Erreur(echec("ouverture de " + m_provisoire.string(), r));
    if (int r = avformat_write_header(m_sortie.get(), nullptr); r < 0) {
        m_sortie.reset();
        std::error_code ignoree;
        fs::remove(m_provisoire, ignoree);
        return Erreur(echec("en-tête MP4", r));
    }
    // The single packet reused for every packet received from both codecs.
    m_paquet.reset(av_packet_alloc());
    if (!m_paquet) return Erreur("mémoire insuffisante");
    return {};
}

Resultat<void> EncodeurFfmpeg::ouvrir_video(const AVOutputFormat* format) {
    const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
    if (!x264) return Erreur("encodeur libx264 absent de FFmpeg");
    m_video.reset(avcodec_alloc_context3(x264));
    if (!m_video) return Erreur("mémoire insuffisante");
    auto* c = m_video.get();
    c->width = static_cast<int>(m_profil.largeur);
    c->height = static_cast<int>(m_profil.hauteur);
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // The time base is one frame, so a video pts counts frames: at 30 fps it is 1/30.
    c->time_base = {1, static_cast<int>(m_profil.images_par_seconde)};
    c->framerate = {static_cast<int>(m_profil.images_par_seconde), 1};
    c->sample_aspect_ratio = {1, 1};
    c->bit_rate = m_profil.debit_video;
    // VBV of about two seconds, a keyframe every two seconds, no B-frames.
    c->rc_max_rate = m_profil.debit_video;
    // rc_buffer_size is in bits: twice the per-second rate, clamped to int (4,000,000 b/s gives
    // 8,000,000). At 30 fps gop_size is 60 pictures.
    c->rc_buffer_size = sature<int>(2 * int64_t{m_profil.debit_video});
    c->gop_size = static_cast<int>(2 * m_profil.images_par_seconde);
    c->max_b_frames = 0;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
    // Containers that want global headers get the codec's parameter sets in extradata rather than
    // in the stream.
    if (format->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int r = av_opt_set(c->priv_data, "preset", m_profil.preset.c_str(), 0); r < 0)
        return Erreur(echec("réglage de libx264", r));
    if (int r = avcodec_open2(c, x264, nullptr); r < 0) return Erreur(echec("ouverture de libx264", r));
    m_flux_video = avformat_new_stream(m_sortie.get(), nullptr);
    if (!m_flux_video) return Erreur("mémoire insuffisante");
    m_flux_video->time_base = c->time_base;
    m_flux_video->avg_frame_rate = c->framerate;
    if (int r = avcodec_parameters_from_context(m_flux_video->codecpar, c); r < 0)
        return Erreur(echec("flux vidéo", r));

    m_image_yuv.reset(av_frame_alloc());
    if (!m_image_yuv) return Erreur("mémoire insuffisante");
    m_image_yuv->format = c->pix_fmt;
    m_image_yuv->width = c->width;
    m_image_yuv->height = c->height;
    m_image_yuv->color_primaries = c->color_primaries;
    m_image_yuv->color_trc = c->color_trc;
    m_image_yuv->colorspace = c->colorspace;
    m_image_yuv->color_range = c->color_range;
    // Allocated once here; encoder_image converts into it for every picture.
    if (int r = av_frame_get_buffer(m_image_yuv.get(), 0); r < 0) return Erreur(echec("image YUV", r));

    // Input and output sizes are equal, so no scaling filter is needed and point sampling is the
    // cheapest. BGR0 is BGR with an ignored fourth byte, matching the 4-byte stride used in
    // encoder_image.
    m_conversion.reset(sws_getContext(c->width, c->height, AV_PIX_FMT_BGR0, c->width, c->height, AV_PIX_FMT_YUV420P,
                                      SWS_POINT, nullptr, nullptr, nullptr));
    if (!m_conversion) return Erreur("conversion BGRA vers YUV refusée");
    // Full-range RGB in, limited-range BT.709 out, as the stream says.
    sws_setColorspaceDetails(m_conversion.get(), sws_getCoefficients(SWS_CS_ITU709), 1,
                             sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
    return {};
}

// Planar float stereo at the profile's rate; the time base is one sample, so an audio pts counts
// samples.
Resultat<void> EncodeurFfmpeg::ouvrir_son(const AVOutputFormat* format) {
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) return Erreur("encodeur AAC absent de FFmpeg");
    m_audio.reset(avcodec_alloc_context3(aac));
    if (!m_audio) return Erreur("mémoire insuffisante");
    auto* c = m_audio.get();
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = static_cast<int>(m_profil.frequence);
    av_channel_layout_default(&c->ch_layout, 2);
    c->bit_rate = m_profil.debit_son;
    c->time_base = {1, c->sample_rate};
    if (format->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int r = avcodec_open2(c, aac, nullptr); r < 0) return Erreur(echec("ouverture de l'encodeur AAC", r));
    m_flux_audio = avformat_new_stream(m_sortie.get(), nullptr);
    if (!m_flux_audio) return Erreur("mémoire insuffisante");
    m_flux_audio->time_base = c->time_base;
    if (int r = avcodec_parameters_from_context(m_flux_audio->codecpar, c); r < 0) return Erreur(echec("flux son", r));
    // Reused for every audio frame; encoder_son refills it each time.
    m_image_son.reset(av_frame_alloc());
    if (!m_image_son) return Erreur("mémoire insuffisante");
    return {};
}

// Runs on the encoding thread, taking one message per turn under the lock and encoding it outside
// it. An end request is honoured only once the queue is empty, so all that was sent before
// terminer gets encoded; an abandon returns at once. At the end come the sound leftovers, each
// codec's delayed packets, then the trailer. The first failure goes to m_erreur and empties the
// queue, which makes every later deposer call fail.
void EncodeurFfmpeg::boucle() {
    for (;;) {
        Message m;
        bool fin = false;
        {
            std::unique_lock g(m_mutex);
            m_change.wait(g, [&] { return m_abandon || m_fin_demandee || !m_file.empty(); });
            if (m_abandon) return;
            if (m_file.empty()) {
                fin = true;
            } else {
                m = std::move(m_file.front());
                m_file.pop_front();
                if (m.trame) --m_images_en_file;
            }
        }
        // Wakes writers waiting in deposer for room.
        m_change.notify_all();
        Resultat<void> r;
        if (fin) {
            r = encoder_son({});
            if (r) r = envoyer_au_codec(m_video.get(), m_flux_video, nullptr);
            if (r) r = envoyer_au_codec(m_audio.get(), m_flux_audio, nullptr);
            if (r)
                if (int e = av_write_trailer(m_sortie.get()); e < 0) r = Erreur(echec("fin du MP4", e));
        } else if (m.trame) {
            r = encoder_image(m);
        } else {
            r = encoder_son(m.son);
        }
        if (!r) {
            std::lock_guard g(m_mutex);
            m_erreur = r.error();
            m_file.clear();
            m_images_en_file = 0;
        }
        if (!r || fin) {
            m_change.notify_all();
            return;
        }
    }
}

Resultat<void> EncodeurFfmpeg::encoder_image(const Message& m) {
    const auto debut = std::chrono::steady_clock::now();
    // The codec may still hold the last picture: a fresh buffer then.
    if (int r = av_frame_make_writable(m_image_yuv.get()); r < 0) return Erreur(echec("image YUV", r));
    // One packed plane of 4 bytes per pixel: the stride is 4 × width, 7680 for 1920 pixels.
    const uint8_t* source[1] = {m.trame->pixels.data()};
    const int pas[1] = {static_cast<int>(4 * m.trame->largeur)};
    sws_scale(m_conversion.get(), source, pas, 0, static_cast<int>(m.trame->hauteur), m_image_yuv->data,
              m_image_yuv->linesize);
    const auto converti = std::chrono::steady_clock::now();
    // 100 ns units to frames, to the nearest: n × 10⁷ ÷ 30 truncated comes back as n.
    m_image_yuv->pts = av_rescale_q_rnd(m.horodatage, {1, 10'000'000}, m_video->time_base,
                                        static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    auto r = envoyer_au_codec(m_video.get(), m_flux_video, m_image_yuv.get());
    // Summed under the lock because mesures() reads them from other threads; encodage_ns includes
    // writing the packets to the file.
    std::lock_guard g(m_mutex);
    ++m_mesures.images;
    m_mesures.conversion_ns +=
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(converti - debut).count());
    m_mesures.encodage_ns += ns_depuis(converti);
    return r;
}

// Splits interleaved L,R int16 pairs into the planar buffers, scaled by 1/32768 into [-1, 1); an
// odd trailing sample is dropped. Then every whole codec frame is sent; an empty `son` marks the
// last call and also sends the rest. With frame_size 1024 and 2500 pairs buffered, two frames go
// and 452 pairs wait; at the end those 452 leave as a short frame or padded to 1024.
Resultat<void> EncodeurFfmpeg::encoder_son(const std::vector<int16_t>& son) {
    for (size_t i = 0; i + 1 < son.size(); i += 2) {
        m_gauche.push_back(static_cast<float>(son[i]) / 32768.0f);
        m_droite.push_back(static_cast<float>(son[i + 1]) / 32768.0f);
    }
    const bool vider = son.empty();
    const size_t taille = static_cast<size_t>(m_audio->frame_size);
    while (m_gauche.size() >= taille || (vider && !m_gauche.empty())) {
        const size_t n = std::min(taille, m_gauche.size());
        auto* f = m_image_son.get();
        // av_frame_get_buffer needs a frame without buffers, so the previous ones are released
        // first.
        av_frame_unref(f);
        f->format = m_audio->sample_fmt;
        f->sample_rate = m_audio->sample_rate;
        av_channel_layout_copy(&f->ch_layout, &m_audio->ch_layout);
        // A short last frame when the codec takes one, else padded with silence.
        const bool courte = m_audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
        f->nb_samples = static_cast<int>(courte ? n : taille);
        if (int r = av_frame_get_buffer(f, 0); r < 0) return Erreur(echec("tampon de son", r));
        auto* g = reinterpret_cast<float*>(f->data[0]);
        auto* d = reinterpret_cast<float*>(f->data[1]);
        // Zeroing first pads a full-size last frame with silence past `n`.
        std::memset(g, 0, sizeof(float) * static_cast<size_t>(f->nb_samples));
        std::memset(d, 0, sizeof(float) * static_cast<size_t>(f->nb_samples));
        std::memcpy(g, m_gauche.data(), sizeof(float) * n);
        std::memcpy(d, m_droite.data(), sizeof(float) * n);
        m_gauche.erase(m_gauche.begin(), m_gauche.begin() + static_cast<std::ptrdiff_t>(n));
        m_droite.erase(m_droite.begin(), m_droite.begin() + static_cast<std::ptrdiff_t>(n));
        // pts counts every sample sent, padding included, in the 1/sample_rate time base.
        f->pts = m_echantillons;
        m_echantillons += f->nb_samples;
        PIX_VERIFIER(envoyer_au_codec(m_audio.get(), m_flux_audio, f));
    }
    return {};
}

// Sends one frame, or null to drain the codec, then writes every packet it has ready. EAGAIN (more
// input needed) and EOF (fully drained) both end the turn without error.
Resultat<void> EncodeurFfmpeg::envoyer_au_codec(AVCodecContext* codec, AVStream* flux, AVFrame* image) {
    if (int r = avcodec_send_frame(codec, image); r < 0) return Erreur(echec("encodage", r));
    for (;;) {
        int r = avcodec_receive_packet(codec, m_paquet.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return {};
        if (r < 0) return Erreur(echec("encodage", r));
        // Packets come in the codec's time base; the stream's may differ, as the muxer can choose
        // its own when writing the header.
        av_packet_rescale_ts(m_paquet.get(), codec->time_base, flux->time_base);
        m_paquet->stream_index = flux->index;
        r = av_interleaved_write_frame(m_sortie.get(), m_paquet.get());
        if (r < 0) return Erreur(echec("écriture du MP4", r));
    }
}

// The output is closed first so its data can be synced through a fresh descriptor; boucle has
// already written the trailer. errno is read before close can change it.
Resultat<void> EncodeurFfmpeg::placer() {
    m_sortie.reset();
    // Flushed to disk before it takes the final name.
    const int fd = ::open(m_provisoire.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int code = errno;
        if (fd >= 0) ::close(fd);
        return Erreur("écriture sur disque refusée (" + cause_systeme(code) + ")");
    }
    ::close(fd);
    std::error_code ec;
    fs::rename(m_provisoire, m_chemin, ec);
    if (ec) return Erreur("renommage en " + m_chemin.string() + " refusé (" + cause_systeme(ec) + ")");
    return {};
}

// Opens encoders through EncodeurFfmpeg::creer and hands them back as the generic interface.
class FabriqueFfmpeg : public FabriqueEncodeurs {
public:
    Resultat<std::unique_ptr<EncodeurVideo>> ouvrir(const ProfilEncodage& p, const fs::path& chemin) override {
        auto e = EncodeurFfmpeg::creer(p, chemin);
        if (!e) return Erreur(e.error());
        return std::unique_ptr<EncodeurVideo>(std::move(*e));
    }
};

}  // namespace

std::unique_ptr<FabriqueEncodeurs> creer_fabrique_encodeurs_ffmpeg() {
    // The libraries' chatter (x264's summary at every close) stays off the
    // error stream; real failures come back as values.
    av_log_set_level(AV_LOG_ERROR);
    return std::make_unique<FabriqueFfmpeg>();
}

}  // namespace pixomare
