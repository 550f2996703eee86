// SPDX-License-Identifier: MIT
#include "platform/output/video_out.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/output/video_picture.h"

#ifdef MODE13_HAVE_FFMPEG
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#endif

namespace pc {

#ifndef MODE13_HAVE_FFMPEG

struct VideoRecorder::Impl {
    FileOut out;
};

VideoRecorder::VideoRecorder(RecordFormat, const RecordSettings&)
    : impl_(std::make_unique<Impl>()) {}
VideoRecorder::~VideoRecorder() = default;

bool VideoRecorder::available(RecordFormat, std::string& why) {
    why =
        "this build records no video: install libavformat-dev, libavcodec-dev, libavutil-dev, "
        "libswscale-dev and libswresample-dev and build again";
    return false;
}

bool VideoRecorder::start(const std::string& path, std::string& error) {
    available(RecordFormat::Mkv, error);
    error = path + ": " + error;
    return false;
}
bool VideoRecorder::active() const {
    return false;
}
void VideoRecorder::frame(const Frame&, double) {}
bool VideoRecorder::finish(double, const uint8_t (*)[3], std::string&) {
    return true;
}
FileOut& VideoRecorder::file() {
    return impl_->out;
}

#else

namespace {

constexpr double kFramePeriodMs = 1000.0 / 70.0;

struct Codecs {
    const char *muxer, *video, *audio;
    const char *video_what, *audio_what;  // for a line saying what is missing
};

Codecs codecs_of(RecordFormat format) {
    switch (format) {
        case RecordFormat::Webm:
            return {"webm", "libvpx-vp9", "libopus", "VP9 encoder (libvpx-vp9)",
                    "Opus encoder (libopus)"};
        case RecordFormat::Mp4:
            return {"mp4", "libx264", "aac", "H.264 encoder (libx264)", "AAC encoder (aac)"};
        default:
            return {"matroska", "ffv1", "flac", "FFV1 encoder", "FLAC encoder"};
    }
}

std::string av_error(int err) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, text, sizeof text);
    return text;
}

#if LIBAVFORMAT_VERSION_MAJOR >= 61
int write_out(void* opaque, const uint8_t* data, int n) {
#else
int write_out(void* opaque, uint8_t* data, int n) {
#endif
    static_cast<FileOut*>(opaque)->write(data, size_t(n));
    return n;
}

int64_t seek_out(void* opaque, int64_t offset, int whence) {
    if (whence & AVSEEK_SIZE) return -1;
    int64_t at = static_cast<FileOut*>(opaque)->seek(offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(EIO) : at;
}

}  // namespace

struct VideoRecorder::Impl {
    RecordFormat format;
    int scale;
    double start_ms;  // the virtual time of the recording's time 0
    SoundTrack silence;
    SoundCursor cursor;
    FileOut out;

    AVFormatContext* mux = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext *venc = nullptr, *aenc = nullptr;
    AVStream *vst = nullptr, *ast = nullptr;
    AVFrame *rgb = nullptr, *yuv = nullptr, *audio = nullptr;
    SwsContext* sws = nullptr;
    SwrContext* swr = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVPacket* packet = nullptr;
    AVPacket* held = nullptr;  // a variable-rate frame, until its length is known
    bool have_held = false;

    bool started = false, begun = false, constant_rate = false;
    bool alpha = false;  // the RGB words need an opaque alpha byte
    std::string error;   // the first failure
    uint64_t serial = 0;
    int64_t next_pts = 0;  // variable rate: the next free ms; constant: the next retrace
    int64_t audio_pts = 0;
    std::vector<int16_t> samples;

    Impl(RecordFormat f, const RecordSettings& s)
        : format(f),
          scale(record_scale_or_default(s.scale)),
          start_ms(s.start_ms),
          cursor(s.sound ? *s.sound : silence, SoundTrack::samples_until(s.start_ms)) {}

    ~Impl() { release(); }

    void release() {
        avcodec_free_context(&venc);
        avcodec_free_context(&aenc);
        av_frame_free(&rgb);
        av_frame_free(&yuv);
        av_frame_free(&audio);
        sws_freeContext(sws);
        sws = nullptr;
        swr_free(&swr);
        if (fifo) av_audio_fifo_free(fifo);
        fifo = nullptr;
        av_packet_free(&packet);
        av_packet_free(&held);
        if (mux) avformat_free_context(mux);
        mux = nullptr;
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }

    bool fail(const std::string& what, int err) {
        if (error.empty())
            error = "cannot write " + out.path() + ": " + what + (err ? ": " + av_error(err) : "");
        return false;
    }

    // Opens the encoder set up in `enc` and adds its stream to the file.
    bool start_stream(AVCodecContext* enc, const AVCodec* codec, AVStream*& st) {
        if (mux->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int err = avcodec_open2(enc, codec, nullptr);
        if (err < 0) return fail(std::string("cannot start the encoder ") + codec->name, err);
        st = avformat_new_stream(mux, nullptr);
        if (!st) return fail("no memory", 0);
        st->time_base = enc->time_base;
        avcodec_parameters_from_context(st->codecpar, enc);
        return true;
    }

    bool open_video(const AVCodec* codec) {
        if (!codec) return fail("no video encoder", 0);
        venc = avcodec_alloc_context3(codec);
        if (!venc) return fail("no memory", 0);
        venc->width = video_width(scale);
        venc->height = video_height(scale);
        venc->sample_aspect_ratio = {1, 1};
        constant_rate = format != RecordFormat::Mkv;
        if (constant_rate) {
            venc->time_base = {1, 70};
            venc->framerate = {70, 1};
            venc->gop_size = 140;
            venc->pix_fmt = AV_PIX_FMT_YUV420P;
            venc->color_range = AVCOL_RANGE_MPEG;
            venc->colorspace = AVCOL_SPC_SMPTE170M;
            venc->color_primaries = AVCOL_PRI_BT709;
            venc->color_trc = AVCOL_TRC_IEC61966_2_1;
            if (format == RecordFormat::Webm) {
                av_opt_set(venc->priv_data, "deadline", "realtime", 0);
                av_opt_set(venc->priv_data, "cpu-used", "8", 0);
                av_opt_set(venc->priv_data, "crf", "24", 0);
                av_opt_set(venc->priv_data, "row-mt", "1", 0);
                venc->bit_rate = 0;
            } else {
                av_opt_set(venc->priv_data, "preset", "veryfast", 0);
                av_opt_set(venc->priv_data, "crf", "20", 0);
            }
        } else {
            venc->time_base = {1, 1000};
            venc->gop_size = 1;
            // FFV1 takes 32-bit RGB words; without a padding byte it keeps an
            // alpha plane, which must then be opaque.
            venc->pix_fmt = AV_PIX_FMT_RGB32;
            for (const AVPixelFormat* p = codec->pix_fmts; p && *p != AV_PIX_FMT_NONE; ++p)
                if (*p == AV_PIX_FMT_0RGB32) venc->pix_fmt = AV_PIX_FMT_0RGB32;
            alpha = venc->pix_fmt == AV_PIX_FMT_RGB32;
            av_opt_set(venc->priv_data, "level", "3", 0);
            av_opt_set_int(venc->priv_data, "context", 1, 0);
        }
        if (!start_stream(venc, codec, vst)) return false;
        vst->sample_aspect_ratio = venc->sample_aspect_ratio;
        if (constant_rate) vst->avg_frame_rate = venc->framerate;

        rgb = av_frame_alloc();
        if (!rgb) return fail("no memory", 0);
        rgb->format = constant_rate ? AV_PIX_FMT_0RGB32 : venc->pix_fmt;
        rgb->width = venc->width;
        rgb->height = venc->height;
        int err = av_frame_get_buffer(rgb, 0);
        if (err < 0) return fail("no memory", err);
        if (constant_rate) {
            yuv = av_frame_alloc();
            if (!yuv) return fail("no memory", 0);
            yuv->format = venc->pix_fmt;
            yuv->width = venc->width;
            yuv->height = venc->height;
            yuv->color_range = venc->color_range;
            yuv->colorspace = venc->colorspace;
            if ((err = av_frame_get_buffer(yuv, 0)) < 0) return fail("no memory", err);
            sws = sws_getContext(venc->width, venc->height, AV_PIX_FMT_0RGB32, venc->width,
                                 venc->height, venc->pix_fmt,
                                 SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr,
                                 nullptr, nullptr);
            if (!sws) return fail("cannot convert the picture to YUV", 0);
        }
        return true;
    }

    bool open_audio(const AVCodec* codec) {
        if (!codec) return fail("no sound encoder", 0);
        aenc = avcodec_alloc_context3(codec);
        if (!aenc) return fail("no memory", 0);
        int rate = format == RecordFormat::Webm ? 48000 : SoundTrack::kRate;
        aenc->sample_rate = rate;
        aenc->time_base = {1, rate};
        av_channel_layout_default(&aenc->ch_layout, SoundTrack::kChannels);
        aenc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == AV_SAMPLE_FMT_S16) aenc->sample_fmt = AV_SAMPLE_FMT_S16;
        if (format == RecordFormat::Webm) aenc->bit_rate = 128000;
        if (format == RecordFormat::Mp4) aenc->bit_rate = 192000;
        if (!start_stream(aenc, codec, ast)) return false;

        AVChannelLayout stereo;
        av_channel_layout_default(&stereo, SoundTrack::kChannels);
        int err = swr_alloc_set_opts2(&swr, &aenc->ch_layout, aenc->sample_fmt, rate, &stereo,
                                      AV_SAMPLE_FMT_S16, SoundTrack::kRate, 0, nullptr);
        if (err < 0 || (err = swr_init(swr)) < 0) return fail("cannot convert the sound", err);
        fifo = av_audio_fifo_alloc(aenc->sample_fmt, SoundTrack::kChannels, rate);
        audio = av_frame_alloc();
        if (!fifo || !audio) return fail("no memory", 0);
        return true;
    }

    bool open(const std::string& path, std::string& why) {
        if (!out.open(path, why)) return false;
        Codecs c = codecs_of(format);
        avformat_alloc_output_context2(&mux, nullptr, c.muxer, nullptr);
        packet = av_packet_alloc();
        held = av_packet_alloc();
        const int kBuffer = 1 << 16;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
        if (buffer)
            io = avio_alloc_context(buffer, kBuffer, 1, &out, nullptr, write_out,
                                    out.seekable() ? seek_out : nullptr);
        if (!buffer || !io || !mux || !packet || !held) {
            if (!io) av_free(buffer);
            fail("no memory", 0);
        } else {
            io->seekable = out.seekable() ? AVIO_SEEKABLE_NORMAL : 0;
            mux->pb = io;
            mux->flags |= AVFMT_FLAG_CUSTOM_IO;
            if (open_video(avcodec_find_encoder_by_name(c.video)) &&
                open_audio(avcodec_find_encoder_by_name(c.audio))) {
                AVDictionary* options = nullptr;
                // A pipe cannot take the index written at the end: fragments.
                if (format == RecordFormat::Mp4 && !out.seekable())
                    av_dict_set(&options, "movflags", "frag_keyframe+empty_moov", 0);
                int err = avformat_write_header(mux, &options);
                av_dict_free(&options);
                if (err < 0) fail("cannot start the file", err);
            }
        }
        if (!error.empty()) {
            why = error;
            release();
            out.discard();
            return false;
        }
        started = true;
        return true;
    }

    void write_packet(AVPacket* p, AVCodecContext* enc, AVStream* st) {
        av_packet_rescale_ts(p, enc->time_base, st->time_base);
        p->stream_index = st->index;
        int err = av_interleaved_write_frame(mux, p);
        if (err < 0) fail("cannot write a packet", err);
    }

    // Hands the encoder's packets to the file. A variable-rate frame waits
    // for the next one, which tells how long it lasts.
    void drain(AVCodecContext* enc, AVStream* st) {
        while (error.empty()) {
            int err = avcodec_receive_packet(enc, packet);
            if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return;
            if (err < 0) {
                fail("cannot encode", err);
                return;
            }
            if (enc == venc && !constant_rate) {
                if (have_held) {
                    held->duration = packet->pts - held->pts;
                    write_packet(held, enc, st);
                }
                av_packet_unref(held);
                av_packet_move_ref(held, packet);
                have_held = true;
                continue;
            }
            if (enc == venc && packet->duration == 0) packet->duration = 1;
            write_packet(packet, enc, st);
            av_packet_unref(packet);
        }
    }

    void send(AVCodecContext* enc, AVFrame* f, AVStream* st) {
        if (!error.empty()) return;
        int err = avcodec_send_frame(enc, f);
        if (err < 0 && err != AVERROR_EOF) {
            fail("cannot encode", err);
            return;
        }
        drain(enc, st);
    }

    // The picture into the RGB frame (black for none).
    void draw(const Frame* f) {
        int err = av_frame_make_writable(rgb);
        if (err < 0) {
            fail("no memory", err);
            return;
        }
        auto* words = reinterpret_cast<uint32_t*>(rgb->data[0]);
        ptrdiff_t stride = rgb->linesize[0] / 4;
        if (f) {
            draw_video_picture(*f, scale, words, stride);
        } else {
            for (int y = 0; y < rgb->height; ++y)
                std::memset(words + y * stride, 0, size_t(rgb->width) * 4);
        }
        if (alpha)
            for (int y = 0; y < rgb->height; ++y)
                for (int x = 0; x < rgb->width; ++x) words[y * stride + x] |= 0xFF000000u;
        if (constant_rate) {
            if ((err = av_frame_make_writable(yuv)) < 0) {
                fail("no memory", err);
                return;
            }
            sws_scale(sws, rgb->data, rgb->linesize, 0, rgb->height, yuv->data, yuv->linesize);
        }
    }

    // The picture drawn last, at pts.
    void encode_picture(int64_t pts) {
        AVFrame* f = constant_rate ? yuv : rgb;
        f->pts = pts;
        send(venc, f, vst);
    }

    // The sound up to virtual time ms into the encoder, in its own frames.
    void sound_until(double ms, bool last) {
        samples.clear();
        int64_t n = cursor.read_until(ms, samples);
        if (n > 0 || last) {
            int out_max = swr_get_out_samples(swr, int(n)) + 16;
            uint8_t** planes = nullptr;
            int err = av_samples_alloc_array_and_samples(&planes, nullptr, SoundTrack::kChannels,
                                                         out_max, aenc->sample_fmt, 0);
            if (err < 0) {
                fail("no memory", err);
                return;
            }
            const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples.data())};
            int got = swr_convert(swr, planes, out_max, n > 0 ? in : nullptr, int(n));
            if (got > 0) av_audio_fifo_write(fifo, reinterpret_cast<void**>(planes), got);
            av_freep(&planes[0]);
            av_freep(&planes);
        }
        int frame_size = aenc->frame_size > 0 ? aenc->frame_size : 1024;
        bool small_last = aenc->codec->capabilities &
                          (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
        while (error.empty()) {
            int have = av_audio_fifo_size(fifo);
            if (have == 0 || (have < frame_size && !last)) break;
            int take = have < frame_size ? have : frame_size;
            // A last frame that the encoder takes only whole is filled with
            // silence.
            int size = take < frame_size && !small_last ? frame_size : take;
            av_frame_unref(audio);
            audio->nb_samples = size;
            audio->format = aenc->sample_fmt;
            audio->sample_rate = aenc->sample_rate;
            av_channel_layout_copy(&audio->ch_layout, &aenc->ch_layout);
            int err = av_frame_get_buffer(audio, 0);
            if (err < 0) {
                fail("no memory", err);
                return;
            }
            av_samples_set_silence(audio->data, 0, size, SoundTrack::kChannels, aenc->sample_fmt);
            av_audio_fifo_read(fifo, reinterpret_cast<void**>(audio->data), take);
            audio->pts = audio_pts;
            audio_pts += size;
            send(aenc, audio, ast);
        }
    }

    void begin() {
        if (begun) return;
        begun = true;
        draw(nullptr);  // black until the first picture
    }

    void frame(const Frame& f, double run_ms) {
        if (!started || !error.empty()) return;
        double ms = run_ms - start_ms;
        if (!constant_rate) {
            if (!begun || f.serial != serial) {
                int64_t pts = std::llround(ms);
                if (!begun && pts > 0) {
                    begin();
                    encode_picture(0);
                    next_pts = 1;
                }
                begun = true;
                if (pts < next_pts) pts = next_pts;
                draw(&f);
                encode_picture(pts);
                next_pts = pts + 1;
            }
        } else {
            begin();
            // The picture drawn so far stood at every retrace before this one.
            int64_t slot = int64_t(std::floor(ms / kFramePeriodMs + 1e-6));
            for (; next_pts < slot && error.empty(); ++next_pts) encode_picture(next_pts);
            if (f.serial != serial || next_pts == 0) draw(&f);
        }
        serial = f.serial;
        sound_until(run_ms, false);
    }

    bool finish(double run_ms, std::string& why) {
        if (!started) return true;
        double ms = run_ms - start_ms;
        if (constant_rate) {
            begin();
            int64_t end = int64_t(std::ceil(ms / kFramePeriodMs - 1e-6));
            if (end <= next_pts) end = next_pts + 1;
            for (; next_pts < end && error.empty(); ++next_pts) encode_picture(next_pts);
        } else if (!begun) {
            begin();
            encode_picture(0);
            next_pts = 1;
        }
        sound_until(run_ms, true);
        send(venc, nullptr, vst);
        send(aenc, nullptr, ast);
        if (have_held && error.empty()) {
            int64_t end = std::llround(ms);
            held->duration = end > held->pts ? end - held->pts : 1;
            write_packet(held, venc, vst);
            have_held = false;
        }
        started = false;
        int err = av_write_trailer(mux);
        if (err < 0) fail("cannot end the file", err);
        avio_flush(io);
        release();
        if (!error.empty()) {
            why = error;
            out.discard();
            return false;
        }
        return out.commit(why);
    }
};

VideoRecorder::VideoRecorder(RecordFormat format, const RecordSettings& settings)
    : impl_(std::make_unique<Impl>(format, settings)) {}

VideoRecorder::~VideoRecorder() = default;

bool VideoRecorder::available(RecordFormat format, std::string& why) {
    Codecs c = codecs_of(format);
    if (!av_guess_format(c.muxer, nullptr, nullptr)) {
        why = std::string("this build's FFmpeg libraries cannot write ") + c.muxer + " files";
        return false;
    }
    const char* missing = !avcodec_find_encoder_by_name(c.video)   ? c.video_what
                          : !avcodec_find_encoder_by_name(c.audio) ? c.audio_what
                                                                   : nullptr;
    if (missing) {
        why = std::string("this build's FFmpeg libraries have no ") + missing;
        return false;
    }
    return true;
}

bool VideoRecorder::start(const std::string& path, std::string& error) {
    // The libraries' own messages would land in the middle of the picture;
    // what goes wrong is said in one line of ours.
    av_log_set_level(AV_LOG_QUIET);
    return impl_->open(path, error);
}

bool VideoRecorder::active() const {
    return impl_->started;
}

void VideoRecorder::frame(const Frame& f, double ms) {
    impl_->frame(f, ms);
}

bool VideoRecorder::finish(double ms, const uint8_t (*)[3], std::string& error) {
    return impl_->finish(ms, error);
}

FileOut& VideoRecorder::file() {
    return impl_->out;
}

#endif

}  // namespace pc
