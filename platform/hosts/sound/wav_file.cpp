#include "platform/hosts/sound/wav_file.h"

#include <SDL.h>

#include <cstring>

#include "platform/hosts/sound/sound_start.h"

namespace pc {

bool load_wav_u8_mono(const std::string& path, int rate, std::vector<uint8_t>& out,
                      std::string& error) {
    SDL_AudioSpec wav_format{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(path.c_str(), &wav_format, &buf, &len)) {
        error = SDL_GetError();
        return false;
    }
    if (len == 0 || !buf) {
        SDL_FreeWAV(buf);
        error = "the WAV file has no samples";
        return false;
    }
    SDL_AudioCVT cvt;
    int built = SDL_BuildAudioCVT(&cvt, wav_format.format, wav_format.channels, wav_format.freq,
                                  AUDIO_U8, 1, rate);
    bool ok = built >= 0;
    if (ok) {
        std::vector<uint8_t> work(size_t(len) * size_t(cvt.len_mult > 0 ? cvt.len_mult : 1));
        std::memcpy(work.data(), buf, len);
        cvt.buf = work.data();
        cvt.len = int(len);
        ok = built == 0 || SDL_ConvertAudio(&cvt) == 0;
        if (ok) {
            work.resize(size_t(built == 0 ? int(len) : cvt.len_cvt));
            out = std::move(work);
        }
    }
    SDL_FreeWAV(buf);
    if (!ok) error = SDL_GetError();
    if (ok && out.empty()) {
        error = "the WAV file has no samples";
        return false;
    }
    return ok;
}

bool load_sound_file(SoundSource& file, std::string& error) {
    return load_wav_u8_mono(file.name, kDspInputRate, file.samples, error);
}

}  // namespace pc
