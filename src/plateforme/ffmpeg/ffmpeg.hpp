#pragma once

// Owners of FFmpeg handles. Only files of this folder include it.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace pixomare::ffmpeg {

struct LibererCodec {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using Codec = std::unique_ptr<AVCodecContext, LibererCodec>;

struct LibererImage {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using Image = std::unique_ptr<AVFrame, LibererImage>;

struct LibererPaquet {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using Paquet = std::unique_ptr<AVPacket, LibererPaquet>;

struct LibererConversion {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using Conversion = std::unique_ptr<SwsContext, LibererConversion>;

// The output context; its file is closed, completed or not, with it.
struct LibererSortie {
    void operator()(AVFormatContext* f) const {
        if (f->pb) avio_closep(&f->pb);
        avformat_free_context(f);
    }
};
using Sortie = std::unique_ptr<AVFormatContext, LibererSortie>;

// "{quoi} refusé (library's own words)".
inline std::string echec(const std::string& quoi, int code) {
    char texte[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, texte, sizeof texte);
    return quoi + " refusé (" + texte + ")";
}

}  // namespace pixomare::ffmpeg
