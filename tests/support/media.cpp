// SPDX-License-Identifier: MIT
#include "tests/support/media.h"

#ifdef MODE13_HAVE_FFMPEG
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#endif

namespace m13test {

// Builds the RGB picture a recording should hold for a palette screen, and decodes a recording
// into the frames, samples and times to compare with it. With MODE13_HAVE_FFMPEG defined, decode
// opens a decoder for the best video and the best audio stream, sends them packets in file order,
// drains each after every packet and flushes both at the end. Without it can_decode and decode
// return false, while screen_rgb is built either way. Results are appended to the Decoded passed
// in, so one that already holds a recording would mix the two.
std::vector<uint8_t> screen_rgb(const uint8_t* pixels, const uint8_t (*dac)[3], int scale) {
    int w = scale ? 320 * scale : 320, h = scale ? 240 * scale : 200;
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sy = scale ? y * 200 / (240 * scale) : y, sx = scale ? x / scale : x;
            const uint8_t* c = dac[pixels[sy * 320 + sx]];
            uint8_t* p = &out[(size_t(y) * size_t(w) + size_t(x)) * 3];
            // Repeating the top two bits at the bottom stretches 0..63 over the whole 0..255: 63
            // becomes 252 | 3 = 255 and 32 becomes 128 | 2 = 130. A shift alone would stop at 252.
            for (int k = 0; k < 3; ++k) p[k] = uint8_t(c[k] << 2 | c[k] >> 4);
        }
    return out;
}

#ifndef MODE13_HAVE_FFMPEG

bool can_decode() {
    return false;
}

bool decode(const std::string&, Decoded&) {
    return false;
}

#else

bool can_decode() {
    return true;
}

bool decode(const std::string& path, Decoded& d) {
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return false;
    avformat_find_stream_info(fmt, nullptr);
    int vi = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    int ai = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    AVCodecContext* dec[2] = {nullptr, nullptr};
    int index[2] = {vi, ai};
    for (int k = 0; k < 2; ++k) {
        // A negative index means the file has no such stream; its decoder stays null and the later
        // loops skip it.
        if (index[k] < 0) continue;
        AVStream* st = fmt->streams[index[k]];
        const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
        dec[k] = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(dec[k], st->codecpar);
        dec[k]->pkt_timebase = st->time_base;
        avcodec_open2(dec[k], codec, nullptr);
        (k == 0 ? d.video_codec : d.audio_codec) = codec->name;
    }
    SwsContext* sws = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* f = av_frame_alloc();
    // Drains the frames decoder k has ready. The receive call fails both when it wants more input
    // and at the end of the stream, and either ends the loop.
    auto take = [&](int k) {
        while (avcodec_receive_frame(dec[k], f) == 0) {
            AVStream* st = fmt->streams[index[k]];
            if (k == 0) {
                d.width = f->width, d.height = f->height;
                // Made from the first frame and kept for the rest. Input and output sizes are
                // equal, so only the pixel format changes.
                if (!sws)
                    sws = sws_getContext(f->width, f->height, AVPixelFormat(f->format), f->width,
                                         f->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr,
                                         nullptr);
                std::vector<uint8_t> rgb(size_t(f->width) * f->height * 3);
                uint8_t* planes[1] = {rgb.data()};
                int lines[1] = {f->width * 3};
                sws_scale(sws, f->data, f->linesize, 0, f->height, planes, lines);
                d.frames.push_back(std::move(rgb));
                // Timestamps count in units of the stream's time base: 3 at 1/30 s is 100 ms.
                d.pts_ms.push_back(double(f->best_effort_timestamp) * av_q2d(st->time_base) * 1000);
            } else {
                d.audio_rate = f->sample_rate;
                if (!swr) {
                    AVChannelLayout stereo;
                    av_channel_layout_default(&stereo, 2);
                    swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, f->sample_rate,
                                        &f->ch_layout, AVSampleFormat(f->format), f->sample_rate, 0,
                                        nullptr);
                    swr_init(swr);
                }
                // Makes room for the frame's full sample count, two values per sample, then trims
                // to what the converter delivered; a failed conversion adds nothing.
                size_t at = d.audio.size();
                d.audio.resize(at + size_t(f->nb_samples) * 2);
                uint8_t* out[1] = {reinterpret_cast<uint8_t*>(d.audio.data() + at)};
                int got = swr_convert(swr, out, f->nb_samples, const_cast<const uint8_t**>(f->data),
                                      f->nb_samples);
                d.audio.resize(at + size_t(got > 0 ? got : 0) * 2);
            }
        }
    };
    while (av_read_frame(fmt, pkt) >= 0) {
        // Noted before decoding, so these times follow the order of the stored packets, whereas
        // pts_ms follows the order in which frames leave the decoder.
        if (pkt->stream_index == vi) {
            double tb = av_q2d(fmt->streams[vi]->time_base) * 1000;
            d.packet_ms.push_back(double(pkt->pts) * tb);
            d.packet_length_ms.push_back(double(pkt->duration) * tb);
        }
        for (int k = 0; k < 2; ++k)
            if (dec[k] && pkt->stream_index == index[k]) {
                avcodec_send_packet(dec[k], pkt);
                take(k);
            }
        av_packet_unref(pkt);
    }
    for (int k = 0; k < 2; ++k)
        if (dec[k]) {
            // A null packet tells the decoder that no more input comes, so it releases the frames
            // it was holding back; without it the last ones could be lost.
            avcodec_send_packet(dec[k], nullptr);
            take(k);
            avcodec_free_context(&dec[k]);
        }
    // The container's duration counts in AV_TIME_BASE units, microseconds: 2,500,000 gives 2500
    // ms.
    if (fmt->duration != AV_NOPTS_VALUE)
        d.end_ms = double(fmt->duration) * 1000 / AV_TIME_BASE;
    else if (!d.packet_ms.empty())
        d.end_ms = d.packet_ms.back() + d.packet_length_ms.back();
    av_frame_free(&f);
    av_packet_free(&pkt);
    sws_freeContext(sws);
    swr_free(&swr);
    avformat_close_input(&fmt);
    return true;
}

#endif

}  // namespace m13test
