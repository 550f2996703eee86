// SPDX-License-Identifier: MIT
#include "platform/output/recorder.h"

#include <cctype>

#include "platform/output/apng_out.h"
#include "platform/output/image_out.h"
#include "platform/output/video_out.h"
#include "platform/output/wav_out.h"

namespace pc {

namespace {

// Turns a recording's file name into the object that writes it. One table ties extensions to
// formats and is read both ways: from extension to format for a path, and from format to extension
// for a recording started live. The factory settles the format first, then the scale, then whether
// the encoders exist, so a refusal comes back as null and one line before a file is opened.
constexpr const char* kNames = "the names end in .gif, .png, .mkv, .webm, .mp4 or .wav";

struct Extension {
    const char* text;
    RecordFormat format;
};
constexpr Extension kExtensions[] = {
    {"gif", RecordFormat::Gif},   {"png", RecordFormat::Png}, {"mkv", RecordFormat::Mkv},
    {"webm", RecordFormat::Webm}, {"mp4", RecordFormat::Mp4}, {"wav", RecordFormat::Wav},
};

bool is_video(RecordFormat f) {
    return f == RecordFormat::Mkv || f == RecordFormat::Webm || f == RecordFormat::Mp4;
}

}  // namespace

int record_scale_or_default(int scale) {
    // 640 x 480 at the least: 320 N >= 640 and 240 N >= 480.
    return scale > 0 ? scale : 2;
}

bool record_format(const std::string& path, RecordFormat& format, std::string& error) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    // Only the part after the last slash counts, so "runs.gif/take" has no extension. A name that
    // is just ".gif" or ends in a dot is refused too.
    if (name.empty() || dot == std::string::npos || dot == 0 || dot + 1 == name.size()) {
        error = path + ": no extension to choose the recording's format by; " + kNames;
        return false;
    }
    std::string ext = name.substr(dot + 1);
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const Extension& e : kExtensions)
        if (ext == e.text) {
            format = e.format;
            return true;
        }
    error = path + ": ." + name.substr(dot + 1) + " is not a recording format; " + kNames;
    return false;
}

const char* live_record_extension() {
    std::string why;
    for (RecordFormat f : {RecordFormat::Mp4, RecordFormat::Webm, RecordFormat::Mkv})
        if (VideoRecorder::available(f, why))
            for (const Extension& e : kExtensions)
                if (e.format == f) return e.text;
    return "gif";
}

std::unique_ptr<Recorder> make_recorder(const std::string& path, const RecordSettings& settings,
                                        std::string& error) {
    RecordFormat format;
    if (!record_format(path, format, error)) return nullptr;
    // 0 passes, as it asks for the default scale. The range holds for every format, so a .wav with
    // scale 9 is refused too.
    if (settings.scale < 0 || settings.scale > kMaxRecordScale) {
        error = path + ": the scale is 1 to " + std::to_string(kMaxRecordScale);
        return nullptr;
    }
    if (is_video(format)) {
        std::string why;
        if (!VideoRecorder::available(format, why)) {
            error = path + ": " + why;
            return nullptr;
        }
        return std::make_unique<VideoRecorder>(format, settings);
    }
    switch (format) {
        case RecordFormat::Gif:
            return std::make_unique<GifRecorder>();
        case RecordFormat::Png:
            return std::make_unique<ApngRecorder>(settings.start_ms);
        // Only Wav gets here, since the video formats returned above.
        default:
            return std::make_unique<WavRecorder>(settings.sound, settings.start_ms);
    }
}

}  // namespace pc
