// SPDX-License-Identifier: MIT
#include "platform/hosts/sound/wav_file.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/hosts/sound/sound_start.h"

namespace pc {

namespace {

// A chunk's length, little-endian, at p.
uint32_t length_at(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void set_length_at(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The chunks after the RIFF header ("RIFF", its length, "WAVE"; SDL also
// takes a file that begins at "WAVE") that claim more than the bytes left
// are given the bytes left.
void cut_chunks_to_the_end(std::vector<uint8_t>& bytes) {
    size_t at = bytes.size() >= 4 && std::memcmp(bytes.data(), "WAVE", 4) == 0 ? 4 : 12;
    while (at + 8 <= bytes.size()) {
        size_t left = bytes.size() - (at + 8);
        uint32_t length = length_at(&bytes[at + 4]);
        if (length > left) {
            length = uint32_t(left);
            set_length_at(&bytes[at + 4], length);
        }
        at += 8 + size_t(length) + (length & 1);  // chunks are padded to even lengths
    }
}

// SDL's reading of the bytes (taken as they are, apart from the chunks'
// lengths).
bool read_bytes(std::vector<uint8_t> bytes, SDL_AudioSpec& format, Uint8*& buf, Uint32& len,
                std::string& error) {
    if (bytes.size() > size_t(INT32_MAX)) {
        error = "the WAV file is too large";
        return false;
    }
    cut_chunks_to_the_end(bytes);
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, &format, &buf,
                        &len)) {
        error = SDL_GetError();
        if (error.empty()) error = "not a WAV file that can be read";
        return false;
    }
    return true;
}

// A regular file is read whole, into `bytes`; anything else SDL reads
// itself (its reading of a WAV file seeks, which a pipe or a device
// refuses).
bool read_file(const std::string& path, std::vector<uint8_t>& bytes, bool& regular,
               std::string& error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    regular = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular) {
        if (fd >= 0) close(fd);
        return true;
    }
    bytes.resize(size_t(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    bool ok = got == bytes.size();
    if (!ok) error = "cannot read " + path + ": " + (errno ? std::strerror(errno) : "cut short");
    close(fd);
    return ok;
}

bool read_path(const std::string& path, SDL_AudioSpec& format, Uint8*& buf, Uint32& len,
               std::string& error) {
    std::vector<uint8_t> bytes;
    bool regular = false;
    if (!read_file(path, bytes, regular, error)) return false;
    if (regular) return read_bytes(std::move(bytes), format, buf, len, error);
    if (!SDL_LoadWAV(path.c_str(), &format, &buf, &len)) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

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

// The samples SDL read, converted for the card (and, with `sound`, as
// 16-bit samples at their own rate and channels); they are let go.
bool decode(const SDL_AudioSpec& wav_format, Uint8* buf, Uint32 len, int rate,
            std::vector<uint8_t>& out, PcmSound* sound, std::string& error) {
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

}  // namespace

bool load_wav_u8_mono(const std::string& path, int rate, std::vector<uint8_t>& out,
                      std::string& error, PcmSound* sound) {
    SDL_AudioSpec format{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    return read_path(path, format, buf, len, error) &&
           decode(format, buf, len, rate, out, sound, error);
}

bool decode_wav_u8_mono(const uint8_t* data, size_t size, int rate, std::vector<uint8_t>& out,
                        std::string& error) {
    SDL_AudioSpec format{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    return read_bytes(std::vector<uint8_t>(data, data + size), format, buf, len, error) &&
           decode(format, buf, len, rate, out, nullptr, error);
}

bool load_sound_file(SoundSource& file, std::string& error) {
    auto sound = std::make_shared<PcmSound>();
    if (!load_wav_u8_mono(file.name, kDspInputRate, file.samples, error, sound.get())) return false;
    file.sound = std::move(sound);
    return true;
}

}  // namespace pc
