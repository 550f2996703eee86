#include "platform/hosts/sound/wav_file.h"

#include <SDL.h>

#include <cstring>

#include "platform/hosts/sound/sound_start.h"

namespace pc {

namespace {

// The file's samples in another format, channel count and rate, as bytes.
bool convert(const Uint8* buf, Uint32 len, const SDL_AudioSpec& from, SDL_AudioFormat format,
             int channels, int rate, std::vector<uint8_t>& out) {
    SDL_AudioCVT cvt;
    int built = SDL_BuildAudioCVT(&cvt, from.format, from.channels, from.freq, format,
                                  Uint8(channels), rate);
    if (built < 0) return false;
    std::vector<uint8_t> work(size_t(len) * size_t(cvt.len_mult > 0 ? cvt.len_mult : 1));
    std::memcpy(work.data(), buf, len);
    cvt.buf = work.data();
    cvt.len = int(len);
    if (built != 0 && SDL_ConvertAudio(&cvt) != 0) return false;
    work.resize(size_t(built == 0 ? int(len) : cvt.len_cvt));
    out = std::move(work);
    return true;
}

}  // namespace

bool load_wav_u8_mono(const std::string& path, int rate, std::vector<uint8_t>& out,
                      std::string& error, PcmSound* sound) {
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
    std::vector<uint8_t> card, pcm;
    bool ok = convert(buf, len, wav_format, AUDIO_U8, 1, rate, card);
    if (ok && sound)
        ok = convert(buf, len, wav_format, AUDIO_S16SYS, wav_format.channels, wav_format.freq, pcm);
    SDL_FreeWAV(buf);
    if (!ok) {
        error = SDL_GetError();
        return false;
    }
    if (card.empty()) {
        error = "the WAV file has no samples";
        return false;
    }
    out = std::move(card);
    if (sound) {
        sound->channels = wav_format.channels;
        sound->rate = wav_format.freq;
        sound->samples.resize(pcm.size() / 2);
        std::memcpy(sound->samples.data(), pcm.data(), sound->samples.size() * 2);
    }
    return true;
}

bool load_sound_file(SoundSource& file, std::string& error) {
    auto sound = std::make_shared<PcmSound>();
    if (!load_wav_u8_mono(file.name, kDspInputRate, file.samples, error, sound.get())) return false;
    file.sound = std::move(sound);
    return true;
}

}  // namespace pc
